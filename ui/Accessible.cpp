/*
 * Gives Qt's accessibility layer custom interfaces for option buttons, presented as radio buttons,
 * and for group boxes, presented as groupings without their hidden children. InstallAccessibility
 * registers Factory, which Qt calls with a class name and object when it needs an interface. Qt
 * caches the interface it gets for an object, so installation has to come before the first query
 * for such a widget.
 */
#include "Accessible.h"

#include <QAccessibleWidget>
#include <QGroupBox>

OptionButton::OptionButton(const QString& text, QWidget* parent) : QPushButton(text, parent) {
    setCheckable(true);
}

namespace {

class OptionAccessible final : public QAccessibleWidget {
  public:
    explicit OptionAccessible(OptionButton* button)
        : QAccessibleWidget(button, QAccessible::RadioButton) {}

    // Its own caption, not the frame's title, which the general interface would take.
    QString text(QAccessible::Text kind) const override {
        // An accessible name set on the widget wins; only without one does the caption serve, so
        // "&Open" is read as "Open".
        if (kind != QAccessible::Name || !widget()->accessibleName().isEmpty())
            return QAccessibleWidget::text(kind);
        QString said = button()->text();
        said.remove(QLatin1Char('&'));
        return said;
    }

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.checkable = true;
        state.checked = button()->isChecked();
        return state;
    }

    QStringList actionNames() const override {
        return QAccessibleWidget::actionNames() << pressAction();
    }

    void doAction(const QString& action) override {
        if (action == pressAction()) {
            // click() takes the same path as a mouse press, signals included, and does nothing on
            // a disabled button.
            button()->click();
        } else {
            QAccessibleWidget::doAction(action);
        }
    }

  private:
    QAbstractButton* button() const { return static_cast<QAbstractButton*>(widget()); }
};

// A frame whose hidden contents are not there for a screen reader: the chamber picture that
// is hidden is not read out under the one that is shown.
class FrameAccessible final : public QAccessibleWidget {
  public:
    explicit FrameAccessible(QGroupBox* frame) : QAccessibleWidget(frame, QAccessible::Grouping) {}

    QString text(QAccessible::Text kind) const override {
        QString said = QAccessibleWidget::text(kind);
        if (kind == QAccessible::Name && said.isEmpty()) {
            said = static_cast<QGroupBox*>(widget())->title();
            said.remove(QLatin1Char('&'));
        }
        return said;
    }

    // The count, child() and indexOfChild() must share Shown() so that indexes agree: with the
    // second of three children hidden, the count is 2, the third has index 1 and the hidden one
    // gives -1.
    int childCount() const override { return static_cast<int>(Shown().size()); }

    QAccessibleInterface* child(int index) const override {
        const QList<QWidget*> shown = Shown();
        return index >= 0 && index < shown.size()
                   ? QAccessible::queryAccessibleInterface(shown[index])
                   : nullptr;
    }

    int indexOfChild(const QAccessibleInterface* child) const override {
        return child ? static_cast<int>(Shown().indexOf(qobject_cast<QWidget*>(child->object())))
                     : -1;
    }

  private:
    QList<QWidget*> Shown() const {
        QList<QWidget*> shown;
        for (QWidget* child : widget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            // isHidden() tests the child's own flag; isVisible() would also drop children whenever
            // an ancestor is hidden.
            if (!child->isWindow() && !child->isHidden()) shown.append(child);
        }
        return shown;
    }
};

QAccessibleInterface* Factory(const QString& className, QObject* object) {
    if (className == QLatin1String("OptionButton")) {
        return new OptionAccessible(static_cast<OptionButton*>(object));
    }
    // Qt also tries base class names, so subclasses of QGroupBox can arrive here.
    if (className == QLatin1String("QGroupBox")) {
        return new FrameAccessible(static_cast<QGroupBox*>(object));
    }
    return nullptr;
}

}  // namespace

void InstallAccessibility() {
    // The static initializer runs once, so repeated calls do not register Factory again.
    static const bool installed = [] {
        QAccessible::installFactory(Factory);
        return true;
    }();
    (void)installed;
}
