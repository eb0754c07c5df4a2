/*
 * Runs the editor's modal dialogs on the desktop and hands back the user's answer as a plain
 * value. Each dialog is built on the stack and run with exec(), so a call returns only once its
 * window is closed. Both questions go through one helper that counts a click on the first button,
 * and nothing else, as yes.
 */
#include "Dialogs.h"

#include <QFileDialog>
#include <QMessageBox>

#include <QPushButton>

#include "FormatWords.h"
#include "Messages.h"
#include "StateFolders.h"
#include "frmAbout.h"

QString StateFileFilter() {
    // A format whose row has no filter gets no entry; ";;" is what QFileDialog splits the entries
    // at.
    QStringList entries;
    for (const kelvane::FormatWords& row : kelvane::kFormatWords) {
        if (row.filter) entries << QCoreApplication::translate("Dialogs", row.filter);
    }
    entries << QCoreApplication::translate("Dialogs", "All Files (*)");
    return entries.join(QStringLiteral(";;"));
}

std::optional<QString> SystemDialogs::ChooseStateFile(QWidget* owner, const QString& current) {
    QFileDialog dialog(owner, QString(), current);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setNameFilter(StateFileFilter());
    const QList<QUrl> places = OfferStateFolders(dialog);
    if (!current.isEmpty()) dialog.selectFile(current);
    // The list is checked here because constFirst() below must not be called on an empty one.
    const bool chosen = dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
    // The dialog keeps its side bar for the next program that opens one: without the
    // emulators' folders, which the next open finds again as they are then.
    dialog.setSidebarUrls(places);
    if (!chosen) return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

void SystemDialogs::ShowMessage(QWidget* owner, const QString& title, const QString& text) {
    QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Ok, owner);
    box.exec();
}

void SystemDialogs::ShowCaution(QWidget* owner, const QString& title, const QString& text) {
    ShowMessage(owner, title, text);
}

namespace {

// A question with two answers, the second the default and Escape's: true for the first.
bool AskBetween(QWidget* owner, const QString& title, const QString& text, const QString& yes,
                const QString& no) {
    // With NoButton the box starts without buttons, so the two added below are the only answers.
    // Escape counts as a click on the second, so the comparison at the end gives false.
    QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::NoButton, owner);
    QPushButton* first = box.addButton(yes, QMessageBox::AcceptRole);
    QPushButton* second = box.addButton(no, QMessageBox::RejectRole);
    box.setDefaultButton(second);
    box.setEscapeButton(second);
    box.exec();
    return box.clickedButton() == first;
}

}  // namespace

bool SystemDialogs::AskSaveAnyway(QWidget* owner, const QString& title, const QString& text) {
    return AskBetween(owner, title, text, Messages::SaveAnyway(), Messages::Cancel());
}

bool SystemDialogs::AskShowFileValues(QWidget* owner, const QString& title, const QString& text) {
    return AskBetween(owner, title, text, Messages::ShowFileValues(), Messages::KeepTheBoxes());
}

void SystemDialogs::ShowAbout(QWidget* owner) {
    frmAbout about(owner);
    about.exec();
}
