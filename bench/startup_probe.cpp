// Started by the start-up benchmark, once a measurement: runs the calculator as the program
// starts it (or, with --plain, a plain Qt form with the same controls; --plain-fonts, the same
// in the calculator's fonts), writes the monotonic clock's nanoseconds once the window's first
// paint has been drawn, and ends.
#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QFontDatabase>
#include <QObject>
#include <QWidget>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "app/program.h"
#include "bench/plain_form.h"

namespace {

long long MonotonicNanoseconds() {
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

void WatchFirstPaint(QWidget& window) {
    window.installEventFilter(new FirstPaint(&window));
}

}  // namespace

int main(int argc, char** argv) {
    const bool plainFonts = argc > 1 && std::strcmp(argv[1], "--plain-fonts") == 0;
    if (plainFonts || (argc > 1 && std::strcmp(argv[1], "--plain") == 0)) {
        QApplication app(argc, argv);
        const QString tahoma = QStringLiteral("/usr/share/wine/fonts/tahoma.ttf");
        if (plainFonts && QFile::exists(tahoma)) QFontDatabase::addApplicationFont(tahoma);
        kestrine::PlainForm form(plainFonts);
        form.show();
        WatchFirstPaint(form);
        return QApplication::exec();
    }
    return kestrine::RunCalculator(argc, argv, WatchFirstPaint);
}
