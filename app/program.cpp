#include "app/program.h"

#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QDesktopServices>
#include <QFile>
#include <QFontDatabase>
#include <QMessageBox>
#include <QProcess>
#include <QSocketNotifier>
#include <QUrl>
#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <functional>
#include <iostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/charts_window.h"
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
        return false;
    }

    static void ShowError(const std::string& message) {
        TakeProgramIcon();
        QMessageBox::critical(nullptr, QStringLiteral("Kestrine"),
                              QString::fromStdString(ErrorReportText(message)), QMessageBox::Ok);
    }
};

bool HasDisplay() {
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

// A session that ends with SIGTERM (or Ctrl+C in a terminal) closes the window as the user
// would, so the placement is saved; the handler only wakes the event loop.
int signalPipe[2] = {-1, -1};
bool closedBySignal = false;

void OnTerminate(int) {
    const char byte = 1;
    [[maybe_unused]] const auto written = write(signalPipe[1], &byte, 1);
}

void CloseOnTerminate(QWidget& window) {
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0) return;
    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &window);
    QObject::connect(notifier, &QSocketNotifier::activated, &window, [&window] {
        char byte = 0;
        [[maybe_unused]] const auto got = read(signalPipe[0], &byte, 1);
        closedBySignal = true;
        window.close();
    });
    struct sigaction action {};
    action.sa_handler = OnTerminate;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

// What the settings stores report goes to standard error as it happens, and is kept so that
// what start-up met can also be shown to a desktop user, who never sees standard error.
class NoticeBuffer : public std::streambuf {
  public:
    std::string Take() { return std::exchange(kept_, {}); }

  protected:
    int overflow(int c) override {
        if (c != traits_type::eof()) {
            kept_ += static_cast<char>(c);
            std::cerr.put(static_cast<char>(c));
        }
        return c;
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        kept_.append(s, static_cast<std::size_t>(n));
        std::cerr.write(s, n);
        return n;
    }
    int sync() override {
        std::cerr.flush();
        return 0;
    }

  private:
    std::string kept_;
};

// What xdg-open's exit status says went wrong.
std::string XdgOpenFailure(int status) {
    const std::string ended = "xdg-open ended with status " + std::to_string(status);
    switch (status) {
        case 2:
            return ended + ": the file does not exist";
        case 3:
            return ended + ": no program to open it was found";
        case 4:
            return ended + ": the program that should open it failed";
        default:
            return ended;
    }
}

// The desktop's handler for the document, started in the given working folder; Qt's own
// route (which cannot set the folder) where xdg-open cannot be started. xdg-open tells its
// failure when it ends, which is later where it runs a browser in the foreground; if the
// calculator closes first, xdg-open is ended, but not the browser it started.
void OpenDocument(const std::string& document, const std::string& folder,
                  const std::function<void(const std::string& reason)>& failed) {
    const QString path = QString::fromStdString(document);
    auto* process = new QProcess(QCoreApplication::instance());
    process->setProgram(QStringLiteral("xdg-open"));
    process->setArguments({path});
    process->setWorkingDirectory(QString::fromStdString(folder));
    // Its messages go where the calculator's go; no pipe that a browser could outlive.
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->setStandardInputFile(QProcess::nullDevice());
    QObject::connect(process, &QProcess::finished, process,
                     [process, failed](int status, QProcess::ExitStatus how) {
                         process->deleteLater();
                         if (how == QProcess::CrashExit) {
                             failed("xdg-open was stopped before it had opened it");
                         } else if (status != 0) {
                             failed(XdgOpenFailure(status));
                         }
                     });
    process->start();
    if (process->waitForStarted()) return;
    const std::string why = process->errorString().toStdString();
    delete process;
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path))) {
        failed("xdg-open cannot be started (" + why +
               "), and no other program to open it was found");
    }
}

// Tahoma, when the system has it outside the font configuration.
void AddTahoma() {
    const QString tahoma = QStringLiteral("/usr/share/wine/fonts/tahoma.ttf");
    if (QFile::exists(tahoma)) QFontDatabase::addApplicationFont(tahoma);
}

// Qt ends the program with an abort when its platform plugin reaches no display. The X11 and
// Wayland plugins (the default, or named by -platform or QT_QPA_PLATFORM) find theirs through
// DISPLAY and WAYLAND_DISPLAY: when the platforms Qt would try are X11 or the default and
// neither variable names a display, the window cannot start. Another platform (offscreen,
// vnc, an explicitly named wayland) is left to Qt.
bool NoDisplayNamed(int argc, char** argv) {
    const auto named = [](const char* name) {
        const char* value = std::getenv(name);
        return value != nullptr && *value != '\0';
    };
    if (named("DISPLAY") || named("WAYLAND_DISPLAY")) return false;
    std::string platforms;
    if (const char* env = std::getenv("QT_QPA_PLATFORM")) platforms = env;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0) {
            platforms = argv[i + 1];
        }
    }
    // "name:options;name:options", tried in turn.
    std::string_view rest = platforms;
    while (!rest.empty()) {
        const std::string_view entry = rest.substr(0, rest.find(';'));
        rest.remove_prefix(std::min(rest.size(), entry.size() + 1));
        if (entry.substr(0, entry.find(':')) != "xcb") return false;
    }
    return true;
}

constexpr const char* kNoDisplay =
    "kestrine: no display to open the window on (DISPLAY is not set); kestrine-cli calculates "
    "without one.\n";

// While the application is made, Qt's messages are held. Its fatal message (a platform plugin
// that cannot start, such as a DISPLAY naming no reachable server) ends the program with one
// line, Qt's first reason in it, and status 1; once the application is made, the messages
// held pass on as usual.
QtMessageHandler usualMessageHandler = nullptr;

struct HeldMessage {
    QtMsgType Type;
    std::string File, Function, Category;
    int Line;
    QString Text;
};
std::vector<HeldMessage> heldMessages;

void MessageWhileStarting(QtMsgType type, const QMessageLogContext& context,
                          const QString& message) {
    if (type != QtFatalMsg) {
        const auto text = [](const char* s) { return std::string(s != nullptr ? s : ""); };
        heldMessages.push_back({type, text(context.file), text(context.function),
                                text(context.category), context.line, message});
        return;
    }
    std::string reason;
    if (const char* display = std::getenv("DISPLAY"); display != nullptr && *display != '\0') {
        reason = std::string("DISPLAY is '") + display + "'";
    }
    if (!heldMessages.empty()) {
        const QString first = heldMessages.front().Text.simplified();
        if (!first.isEmpty()) reason += (reason.empty() ? "" : ": ") + first.toStdString();
    }
    std::cerr << "kestrine: the window system cannot be reached"
              << (reason.empty() ? std::string() : " (" + reason + ")")
              << "; kestrine-cli calculates without a display.\n"
              << std::flush;
    std::_Exit(1);
}

void PassHeldMessagesOn() {
    for (const HeldMessage& m : heldMessages) {
        const QMessageLogContext context(m.File.empty() ? nullptr : m.File.c_str(), m.Line,
                                         m.Function.empty() ? nullptr : m.Function.c_str(),
                                         m.Category.empty() ? nullptr : m.Category.c_str());
        if (usualMessageHandler != nullptr) usualMessageHandler(m.Type, context, m.Text);
    }
    heldMessages.clear();
}

// --version and --help are answered before any window exists, so they need no display.
constexpr const char* kHelp =
    "Usage: kestrine [HOT1 HOT2 COLD1 COLD2]\n"
    "       kestrine --version | --help\n"
    "\n"
    "Opens the LMTD calculator. With four or more arguments the first four are set as\n"
    "text into the Hot 1, Hot 2, Cold 1 and Cold 2 boxes, as if typed there; with fewer\n"
    "the boxes start at 35, 12, 5 and 11. The window needs a display (DISPLAY or\n"
    "WAYLAND_DISPLAY); without one it says so and exits with status 1. kestrine-cli\n"
    "calculates without a window.\n";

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
    if (!std::cout) {
        std::cerr << "kestrine: cannot write standard output\n";
        return 74;
    }
    return 0;
}

}  // namespace

namespace kestrine {

int RunCalculator(int argc, char** argv, const std::function<void(QWidget& window)>& shown) {
    if (argc > 1 &&
        (std::strcmp(argv[1], "--version") == 0 || std::strcmp(argv[1], "--help") == 0)) {
        return AnswerInfoOption(argv[1]);
    }
    if (NoDisplayNamed(argc, argv)) {
        std::cerr << kNoDisplay << std::flush;
        return 1;
    }
    usualMessageHandler = qInstallMessageHandler(MessageWhileStarting);
    KestrineApplication app(argc, argv);
    qInstallMessageHandler(usualMessageHandler);
    PassHeldMessagesOn();
    // No display name: Qt would append it to the window's caption on X11.
    QApplication::setApplicationName(QStringLiteral("Kestrine"));
    QApplication::setDesktopFileName(QStringLiteral("kestrine"));
    AddTahoma();

    const PosixPathsPlatform platform;
    const SettingsPaths settingsPaths = DefaultSettingsPaths();
    NoticeBuffer noticeBuffer;
    std::ostream notices(&noticeBuffer);
    SettingsStore user(settingsPaths.User, "HKEY_CURRENT_USER", false, notices);
    const SettingsStore machine(settingsPaths.Machine, "HKEY_LOCAL_MACHINE", true, notices);

    StartupState state;
    StartupSequence modules;
    AddCalculatorModules(modules, state, user.Root(), machine.Root(), platform);
    try {
        modules.Initialise();
    } catch (const std::exception& e) {
        const std::string message = ErrorReportText(e.what());
        std::cerr << "kestrine: " << message << '\n';
        if (HasDisplay()) KestrineApplication::ShowError(e.what());
        return 1;
    }

    MainFormContext context;
    context.UserSettings = &user;
    context.AppKey = AppRegistryKey("", platform);
    context.ExePath = platform.ExecutablePath();
    context.ExeFolder = state.Paths->ExeFolder;
    context.Arguments.assign(argv + 1, argv + argc);
    context.DocumentsFolder = state.Paths->MyDocumentsFolder;
    context.OpenDocument = OpenDocument;
    // On standard error too: where nobody sees the box (a session run from a terminal, a
    // display that is gone), the reason must not be lost.
    context.ReportError = [](const std::string& message) {
        std::cerr << "kestrine: " << message << '\n' << std::flush;
        if (!HasDisplay()) return;
        QMessageBox::critical(nullptr, QStringLiteral("Kestrine"), QString::fromStdString(message),
                              QMessageBox::Ok);
    };

    int status = 0;
    {
        TMainForm MainForm(std::move(context));
        AttachChartsWindow(MainForm, state.Paths->MyDocumentsFolder);
        CloseOnTerminate(MainForm);
        MainForm.show();
        if (shown) shown(MainForm);
        const std::string startupNotices = noticeBuffer.Take();
        if (!startupNotices.empty() && HasDisplay()) {
            // Once the loop runs, over the window; the program carries on after it.
            QMetaObject::invokeMethod(
                &MainForm,
                [&MainForm, startupNotices] {
                    QMessageBox::warning(&MainForm, QStringLiteral("Kestrine"),
                                         QString::fromStdString(startupNotices).trimmed());
                },
                Qt::QueuedConnection);
        }
        status = QApplication::exec();
    }
    // What the save on closing met (a settings file it would make unreadable) is told as at
    // start-up; not at a session's end, when nobody may be there to close the box.
    const std::string closingNotices = noticeBuffer.Take();
    if (!closingNotices.empty() && HasDisplay() && !closedBySignal) {
        QMessageBox::warning(nullptr, QStringLiteral("Kestrine"),
                             QString::fromStdString(closingNotices).trimmed());
    }
    modules.Finalise();
    return status;
}

}  // namespace kestrine
