#pragma once

// How the start-up benchmark's probes tell it that their window's first paint is done: the
// monotonic clock's nanoseconds on standard output, then the program ends.
#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QWidget>
#include <cstdio>
#include <ctime>

namespace kestrine::bench {

inline long long MonotonicNanoseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// The first paint of the window is drawn and flushed within the event that asks for it; the
// queued call runs next.
class FirstPaint : public QObject {
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !seen_) {
            seen_ = true;
            QMetaObject::invokeMethod(
                this,
                [] {
                    std::printf("%lld\n", MonotonicNanoseconds());
                    std::fflush(stdout);
                    QCoreApplication::quit();
                },
                Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    bool seen_ = false;
};

inline void WatchFirstPaint(QWidget& window) {
    window.installEventFilter(new FirstPaint(&window));
}

}  // namespace kestrine::bench
