// A dark desktop palette, as KDE's Breeze Dark: for the contrast test and the screenshots.
#pragma once

#include <QPalette>

inline QPalette DarkPalette() {
    QPalette dark(QColor(0x31, 0x36, 0x3B));
    dark.setColor(QPalette::Window, QColor(0x31, 0x36, 0x3B));
    dark.setColor(QPalette::WindowText, QColor(0xFC, 0xFC, 0xFC));
    dark.setColor(QPalette::Base, QColor(0x1B, 0x1E, 0x20));
    dark.setColor(QPalette::Text, QColor(0xFC, 0xFC, 0xFC));
    dark.setColor(QPalette::ButtonText, QColor(0xFC, 0xFC, 0xFC));
    return dark;
}
