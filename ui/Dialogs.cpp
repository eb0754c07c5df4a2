#include "Dialogs.h"

#include <QFileDialog>
#include <QMessageBox>

#include "frmAbout.h"

std::optional<QString> SystemDialogs::ChooseStateFile(QWidget* owner, const QString& current) {
    QFileDialog dialog(owner, QString(), current);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setNameFilter(kStateFileFilter);
    if (!current.isEmpty()) dialog.selectFile(current);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

void SystemDialogs::ShowMessage(QWidget* owner, const QString& title, const QString& text) {
    QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Ok, owner);
    box.exec();
}

void SystemDialogs::ShowAbout(QWidget* owner) {
    frmAbout about(owner);
    about.exec();
}
