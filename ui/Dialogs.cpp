#include "Dialogs.h"

#include <QFileDialog>
#include <QMessageBox>

#include <QPushButton>

#include "FormatWords.h"
#include "Messages.h"
#include "StateFolders.h"
#include "frmAbout.h"

QString StateFileFilter() {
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
    OfferStateFolders(dialog);
    if (!current.isEmpty()) dialog.selectFile(current);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

void SystemDialogs::ShowMessage(QWidget* owner, const QString& title, const QString& text) {
    QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Ok, owner);
    box.exec();
}

void SystemDialogs::ShowCaution(QWidget* owner, const QString& title, const QString& text) {
    ShowMessage(owner, title, text);
}

bool SystemDialogs::AskSaveAnyway(QWidget* owner, const QString& title, const QString& text) {
    QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::NoButton, owner);
    QPushButton* saveAnyway = box.addButton(Messages::SaveAnyway(), QMessageBox::AcceptRole);
    QPushButton* cancel = box.addButton(Messages::Cancel(), QMessageBox::RejectRole);
    box.setDefaultButton(cancel);
    box.setEscapeButton(cancel);
    box.exec();
    return box.clickedButton() == saveAnyway;
}

void SystemDialogs::ShowAbout(QWidget* owner) {
    frmAbout about(owner);
    about.exec();
}
