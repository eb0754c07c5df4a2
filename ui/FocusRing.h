// A ring around the control that has the focus, for every control of one window: two pixels
// just outside it, dark blue where the background is light and gold where it is dark, so
// that the focus shows on every Tab stop whatever the control itself draws.
#pragma once

#include <QPointer>
#include <QWidget>

class FocusRing final : public QWidget {
  public:
    // Follows the focus among the controls of `window`.
    explicit FocusRing(QWidget* window);

    // Marks a control that stands on a picture rather than on its parent's face, and draws
    // its focus inside itself: the ring leaves it alone.
    static void OnDark(QWidget* control);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    void Follow(QWidget* focused);

    QPointer<QWidget> window_;
    QPointer<QWidget> target_;
    QColor colour_;
};
