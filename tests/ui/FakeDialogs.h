// Dialogs that answer from a script and record what the window asked, so no test waits.
#pragma once

#include <QApplication>
#include <QCursor>
#include <QStringList>
#include <QWidget>
#include <deque>

#include "Dialogs.h"

struct ShownMessage {
    QString title;
    QString text;
    bool whileBusy;
};

class FakeDialogs final : public Dialogs {
  public:
    std::optional<QString> ChooseStateFile(QWidget* owner, const QString& current) override {
        owners.push_back(owner);
        offered.push_back(current);
        if (answers.empty()) return std::nullopt;
        const auto answer = answers.front();
        answers.pop_front();
        return answer;
    }
    void ShowMessage(QWidget* owner, const QString& title, const QString& text) override {
        owners.push_back(owner);
        messages.push_back({title, text, QApplication::overrideCursor() != nullptr});
    }
    void ShowCaution(QWidget* owner, const QString& title, const QString& text) override {
        owners.push_back(owner);
        cautions.push_back({title, text, QApplication::overrideCursor() != nullptr});
    }
    bool AskSaveAnyway(QWidget* owner, const QString& title, const QString& text) override {
        owners.push_back(owner);
        questions.push_back({title, text, QApplication::overrideCursor() != nullptr});
        if (saveAnyway.empty()) return false;
        const bool answer = saveAnyway.front();
        saveAnyway.pop_front();
        return answer;
    }
    bool AskShowFileValues(QWidget* owner, const QString& title, const QString& text) override {
        owners.push_back(owner);
        showQuestions.push_back({title, text, QApplication::overrideCursor() != nullptr});
        if (showFileValues.empty()) return false;
        const bool answer = showFileValues.front();
        showFileValues.pop_front();
        return answer;
    }
    void ShowAbout(QWidget* owner) override {
        owners.push_back(owner);
        ++aboutShown;
    }

    std::deque<std::optional<QString>> answers;  // nullopt: the user cancels
    QStringList offered;                         // the file name each dialog opened with
    std::vector<ShownMessage> messages;
    std::vector<ShownMessage> cautions;  // after a load that went through
    std::deque<bool> saveAnyway;         // the answers to "File Changed"; none left: Cancel
    std::vector<ShownMessage> questions;
    std::deque<bool> showFileValues;  // the answers to a file saved meanwhile; none left: Keep
    std::vector<ShownMessage> showQuestions;
    std::vector<QWidget*> owners;
    int aboutShown = 0;
};
