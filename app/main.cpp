#include <QApplication>
#include <QDesktopServices>
#include <QFile>
#include <QFontDatabase>
#include <QMessageBox>
#include <QUrl>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "app/main_form.h"
#include "app/startup.h"
#include "app/window_logic.h"
#include "env/app_paths.h"
#include "env/settings_store.h"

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
        QMessageBox::critical(nullptr, QStringLiteral("Kestrine"),
                              QString::fromStdString(ErrorReportText(message)), QMessageBox::Ok);
    }
};

bool HasDisplay() {
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

// Tahoma, when the system has it outside the font configuration.
void AddTahoma() {
    const QString tahoma = QStringLiteral("/usr/share/wine/fonts/tahoma.ttf");
    if (QFile::exists(tahoma)) QFontDatabase::addApplicationFont(tahoma);
}

}  // namespace

int main(int argc, char** argv) {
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
        if (HasDisplay()) KestrineApplication::ShowError(e.what());
        return 1;
    }

    MainFormContext context;
    context.UserSettings = &user;
    context.AppKey = AppRegistryKey("", platform);
    context.ExePath = platform.ExecutablePath();
    context.ExeFolder = state.Paths->ExeFolder;
    context.Arguments.assign(argv + 1, argv + argc);
    context.OpenDocument = [](const std::string& document, const std::string&) {
        // The desktop's handler runs in its own process; the page's folder is in its address.
        QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(document)));
    };
    context.ReportError = [](const std::string& message) {
        QMessageBox::critical(nullptr, QStringLiteral("Kestrine"), QString::fromStdString(message),
                              QMessageBox::Ok);
    };

    int status = 0;
    {
        TMainForm MainForm(std::move(context));
        MainForm.show();
        status = QApplication::exec();
    }
    modules.Finalise();
    return status;
}
