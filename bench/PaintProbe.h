// For the start-up benchmark: once the first window has been shown and painted, prints the
// monotonic clock and the time since the process's own code began (its static
// initialisation, after the system loaded its libraries), then ends the program. Installed
// when the QApplication is made, so that a program's main() runs as it is.
#pragma once

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <cstdio>
#include <ctime>

inline std::int64_t MonotonicNow() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1'000'000'000LL + now.tv_nsec;
}

// Taken before main() and anything else of the program runs.
inline std::int64_t processStart = 0;
__attribute__((constructor(101))) inline void TakeProcessStart() { processStart = MonotonicNow(); }

class PaintProbe : public QObject {
  public:
    explicit PaintProbe(QCoreApplication* app) : QObject(app) { app->installEventFilter(this); }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !seen_ && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->isWindow()) {
            seen_ = true;
            // Runs once the whole window has been painted and flushed to the screen.
            QTimer::singleShot(0, [] {
                const std::int64_t now = MonotonicNow();
                std::printf("painted %lld inside %lld\n", static_cast<long long>(now),
                            static_cast<long long>(now - processStart));
                std::fflush(stdout);
                QCoreApplication::quit();
            });
        }
        return false;
    }

  private:
    bool seen_ = false;
};

// Watches the QApplication (not a QCoreApplication that a program may make before it).
inline void InstallPaintProbe() {
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) new PaintProbe(app);
}
Q_COREAPP_STARTUP_FUNCTION(InstallPaintProbe)
