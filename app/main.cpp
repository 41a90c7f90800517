/*
 * Starts the calculator: it answers --version and --help on the console, or else runs the start-up
 * modules, shows the main window and returns the event loop's status. The user settings store
 * lives in main and is lent to the window by pointer, so it has to outlive the window. An
 * exception from an event is shown and the loop goes on, while one from the start-up modules ends
 * the program with 1. SIGTERM and SIGINT are turned into an ordinary close of the window.
 */
#include <QApplication>
#include <QSocketNotifier>
#include <QDesktopServices>
#include <QFile>
#include <QFontDatabase>
#include <QMessageBox>
#include <QUrl>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "app/main_form.h"
#include "app/startup.h"
#include "app/window_logic.h"
#include "env/app_paths.h"
#include "env/settings_store.h"
#include "env/ver_info.h"

namespace {

using namespace kestrine;

// No error escapes an event into Qt's loop: it is shown and the program carries on.
class KestrineApplication : public QApplication {
  public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override {
        try {
            return QApplication::notify(receiver, event);
        } catch (const std::exception& e) {
            ShowError(e.what());
        }
        // An event whose handler threw counts as not handled.
        return false;
    }

    static void ShowError(const std::string& message) {
        QMessageBox::critical(nullptr, QStringLiteral("Kestrine"),
                              QString::fromStdString(ErrorReportText(message)), QMessageBox::Ok);
    }
};

// On the offscreen and minimal platforms nobody can see or dismiss a modal box, so start-up would
// hang on it.
bool HasDisplay() {
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

// A session that ends with SIGTERM (or Ctrl+C in a terminal) closes the window as the user
// would, so the placement is saved; the handler only wakes the event loop.
int signalPipe[2] = {-1, -1};

// A signal handler may call only async-signal-safe functions: write() is one, closing a Qt window
// is not. The result is kept in a variable merely to satisfy the compiler, as nothing could be
// done about a failure here.
void OnTerminate(int) {
    const char byte = 1;
    [[maybe_unused]] const auto written = write(signalPipe[1], &byte, 1);
}

// The socket pair and its notifier exist before the handlers are installed, so OnTerminate does
// not meet the initial -1 descriptors. If the pair cannot be made, the signals keep their default
// action and end the process without closing the window.
void CloseOnTerminate(QWidget& window) {
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0) return;
    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &window);
    QObject::connect(notifier, &QSocketNotifier::activated, &window, [&window] {
        char byte = 0;
        // The byte has to be taken out, or the socket stays readable and the notifier fires again
        // and again.
        [[maybe_unused]] const auto got = read(signalPipe[0], &byte, 1);
        window.close();
    });
    struct sigaction action {};
    action.sa_handler = OnTerminate;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

// Tahoma, when the system has it outside the font configuration.
void AddTahoma() {
    const QString tahoma = QStringLiteral("/usr/share/wine/fonts/tahoma.ttf");
    if (QFile::exists(tahoma)) QFontDatabase::addApplicationFont(tahoma);
}

// --version and --help are answered before any window exists, so they need no display.
constexpr const char* kHelp =
    "Usage: kestrine [HOT1 HOT2 COLD1 COLD2]\n"
    "       kestrine --version | --help\n"
    "\n"
    "Opens the LMTD calculator. With four or more arguments the first four are set as\n"
    "text into the Hot 1, Hot 2, Cold 1 and Cold 2 boxes, as if typed there; with fewer\n"
    "the boxes start at 35, 12, 5 and 11. kestrine-cli calculates without a window.\n";

int AnswerInfoOption(const char* option) {
    if (std::strcmp(option, "--help") == 0) {
        std::cout << kHelp << std::flush;
    } else {
        try {
            std::cout << VersionCaption(PosixPathsPlatform().ExecutablePath()) << '\n'
                      << std::flush;
        } catch (const std::exception& e) {
            std::cerr << "kestrine: --version: " << e.what() << '\n';
            return 1;
        }
    }
    // The flushes above push the buffered text out, so a failed write, to a full disk for
    // instance, shows in the stream state by now.
    if (!std::cout) {
        std::cerr << "kestrine: cannot write standard output\n";
        return 74;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Only the first argument is examined: "kestrine 35 --help" opens the window.
    if (argc > 1 &&
        (std::strcmp(argv[1], "--version") == 0 || std::strcmp(argv[1], "--help") == 0)) {
        return AnswerInfoOption(argv[1]);
    }
    KestrineApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kestrine"));
    QApplication::setApplicationDisplayName(QStringLiteral("Kestrine"));
    QApplication::setDesktopFileName(QStringLiteral("kestrine"));
    AddTahoma();

    const PosixPathsPlatform platform;
    const SettingsPaths settingsPaths = DefaultSettingsPaths();
    SettingsStore user(settingsPaths.User, "HKEY_CURRENT_USER", false, std::cerr);
    const SettingsStore machine(settingsPaths.Machine, "HKEY_LOCAL_MACHINE", true, std::cerr);

    StartupState state;
    StartupSequence modules;
    AddCalculatorModules(modules, state, user.Root(), machine.Root(), platform);
    try {
        modules.Initialise();
    } catch (const std::exception& e) {
        const std::string message = ErrorReportText(e.what());
        std::cerr << "kestrine: " << message << '\n';
        // ShowError formats the text itself, so it gets the bare message and not the one already
        // formatted for standard error.
        if (HasDisplay()) KestrineApplication::ShowError(e.what());
        return 1;
    }

    MainFormContext context;
    context.UserSettings = &user;
    context.AppKey = AppRegistryKey("", platform);
    context.ExePath = platform.ExecutablePath();
    context.ExeFolder = state.Paths->ExeFolder;
    // The program's name is left out, so Arguments[0] is HOT1.
    context.Arguments.assign(argv + 1, argv + argc);
    context.DocumentsFolder = state.Paths->MyDocumentsFolder;
    context.OpenDocument = [](const std::string& document, const std::string&) {
        // The desktop's handler runs in its own process; the page's folder is in its address.
        QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(document)));
    };
    // The window and its diagram menu pass text that ErrorReportText has already formatted, so it
    // is shown as it comes.
    context.ReportError = [](const std::string& message) {
        QMessageBox::critical(nullptr, QStringLiteral("Kestrine"), QString::fromStdString(message),
                              QMessageBox::Ok);
    };

    int status = 0;
    {
        // The inner block destroys the window before the modules are finalised and while the
        // application object still exists, which Qt requires of widgets.
        TMainForm MainForm(std::move(context));
        CloseOnTerminate(MainForm);
        MainForm.show();
        status = QApplication::exec();
    }
    modules.Finalise();
    return status;
}
