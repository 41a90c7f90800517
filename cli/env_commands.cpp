/*
 * Prints, as name: value lines, what the calculator next to this program would resolve when it
 * starts, and separately the version block of one file. Both commands answer a lone help argument
 * first, then refuse a wrong argument count, and only then touch settings or files. The first
 * looks through a platform object whose executable path is the calculator's, so that what is
 * derived from that path describes the calculator and not this program. Values go through one
 * printing helper that escapes them, and an Exception from the readers becomes one error line and
 * exit status 1.
 */
#include "cli/env_commands.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ostream>

#include "cli/exit_status.h"
#include "cli/options.h"
#include "data/refrig_lib.h"
#include "env/company_info.h"
#include "env/ver_info.h"

namespace kestrine::cli {
namespace {

constexpr const char* kInfoUsage =
    "Usage: kestrine-cli info\n"
    "\n"
    "Prints what the calculator installed beside this program resolves at start-up: its\n"
    "version, the settings files and registry key it uses, its folders (the user folder is\n"
    "created, as start-up does), the refrigerant library, the company record and the\n"
    "registered user.\n"
    "Exit status: 0, 1 when start-up would fail, 64 usage error, 74 standard output\n"
    "could not be written.\n";

constexpr const char* kVersionInfoUsage =
    "Usage: kestrine-cli version-info FILE\n"
    "\n"
    "Prints the version information of FILE: an executable of this system, a Windows\n"
    "executable or library, or a bare version block.\n"
    "Exit status: 0, 1 when FILE has no readable version information, 66 when FILE\n"
    "does not exist, cannot be opened or is a folder, 64 usage error,\n"
    "74 standard output could not be written.\n";

// The calculator's view: its executable sits beside this one.
class CalculatorPlatform : public PathsPlatform {
  public:
    // Keeps a reference only, so the platform passed in must outlive this object.
    explicit CalculatorPlatform(const PathsPlatform& real) : real_(real) {}
    std::string DesktopFolder() const override { return real_.DesktopFolder(); }
    std::string DocumentsFolder() const override { return real_.DocumentsFolder(); }
    std::string WindowsFolder() const override { return real_.WindowsFolder(); }
    std::string SystemFolder() const override { return real_.SystemFolder(); }
    std::string ExecutablePath() const override {
        const std::string self = real_.ExecutablePath();
        // Swaps the file name: "/opt/k/kestrine-cli" gives "/opt/k/" + "kestrine". With no slash
        // find_last_of returns npos, npos + 1 wraps to 0, and the result is plain "kestrine".
        return self.substr(0, self.find_last_of('/') + 1) + "kestrine";
    }

  private:
    const PathsPlatform& real_;
};

// Help counts only as the sole argument; with another beside it the count check refuses the
// command.
bool IsHelp(const std::vector<std::string>& args) {
    return args.size() == 1 && (args[0] == "--help" || args[0] == "-h");
}

// A name and its value, which may come from a file: nothing in it may drive the terminal.
void Line(std::ostream& out, std::string_view name, std::string_view value) {
    out << Escaped(name) << ": " << Escaped(value) << '\n';
}

// Why file cannot be read as an input at all (its errno value): it does not exist, cannot be
// opened or is a folder; 0 for a file that can be opened, whose contents are left to the reader.
int UnreadableFile(const std::string& file) {
    struct stat st;
    // stat follows symbolic links, so a link to a folder is refused as a folder.
    if (::stat(file.c_str(), &st) != 0) return errno;
    if (S_ISDIR(st.st_mode)) return EISDIR;
    // A pipe or device is left to the reader: opening a pipe here just to close it again could
    // take away its writer's only reader.
    if (!S_ISREG(st.st_mode)) return 0;
    // Only an actual open shows whether the permissions allow reading. O_NONBLOCK keeps it from
    // waiting should the path have become a pipe since the stat.
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return errno;
    ::close(fd);
    return 0;
}

std::string FileState(const std::filesystem::path& file) {
    // The error_code overload does not throw: a path that cannot be examined is shown as absent
    // instead of ending the listing.
    std::error_code ec;
    return file.string() + (std::filesystem::exists(file, ec) ? "" : " (absent)");
}

}  // namespace

int RunInfo(const std::vector<std::string>& args, const PathsPlatform& platform,
            const SettingsPaths& settings, std::ostream& out, std::ostream& err) {
    if (IsHelp(args)) {
        out << kInfoUsage;
        return ExitSolved;
    }
    if (!args.empty()) return Usage(err, "info takes no arguments");
    const CalculatorPlatform calculator(platform);
    try {
        // Read only: a look at the settings must not move a damaged file aside.
        const SettingsStore user(settings.User, "HKEY_CURRENT_USER", true, err);
        const SettingsStore machine(settings.Machine, "HKEY_LOCAL_MACHINE", true, err);
        const std::string exe = calculator.ExecutablePath();
        std::string version;
        // Caught apart from the rest, so a calculator without readable version information shows
        // the reason in brackets and the listing goes on.
        try {
            version = VersionCaption(exe);
        } catch (const Exception& e) {
            version = std::string("(") + e.what() + ")";
        }
        Line(out, "version", version);
        Line(out, "calculator", FileState(exe));
        Line(out, "user settings", FileState(settings.User));
        Line(out, "machine settings", FileState(settings.Machine));
        Line(out, "registry key", AppRegistryKey("", calculator));

        // The lines above are already written: an Exception from here on leaves them in the
        // output, followed by the error on err and status 1.
        const CompanyInfo company = LoadCompanyInfo(user.Root(), machine.Root());
        const AppPaths paths = ResolveAppPaths(calculator, machine.Root());
        Line(out, "DesktopFolder", paths.DesktopFolder);
        Line(out, "WindowsFolder", paths.WindowsFolder);
        Line(out, "SystemFolder", paths.SystemFolder);
        Line(out, "ProgramFilesFolder", paths.ProgramFilesFolder);
        Line(out, "CommonFilesFolder", paths.CommonFilesFolder);
        Line(out, "ExeBaseName", paths.ExeBaseName);
        Line(out, "ExeFolder", paths.ExeFolder);
        Line(out, "MyDocumentsFolder", paths.MyDocumentsFolder);
        Line(out, "UserFolder", paths.UserFolder);
        Line(out, "MakerFolder", paths.MakerFolder);
        Line(out, "DataFolder", paths.DataFolder);

        Line(out, "company", company.Company);
        Line(out, "description", company.Description);
        Line(out, "logo", company.Logo);
        Line(out, "addr1", company.Addr1);
        Line(out, "addr2", company.Addr2);
        Line(out, "code", company.Code);
        Line(out, "country", company.Country);
        Line(out, "email", company.Email);
        Line(out, "web", company.Web);
        Line(out, "tel", company.Tel);
        Line(out, "fax", company.Fax);
        Line(out, "user", company.User);

        // Needs the DataFolder resolved above. A warning about the library's file goes to err; the
        // summary is still printed and the exit status does not change.
        const std::unique_ptr<TRefrigLib> refrig = CreateRefrigLib(paths.DataFolder);
        if (!refrig->FileWarning().empty())
            err << "kestrine-cli info: " << Escaped(refrig->FileWarning()) << '\n';
        for (const auto& [name, value] : RefrigLibSummary(*refrig))
            Line(out, name, value);

        const RegisteredUser registered = LoadRegisteredUser(machine.Root());
        Line(out, "registered owner", registered.Owner);
        Line(out, "registered organization", registered.Organization);
        return 0;
    } catch (const Exception& e) {
        err << "kestrine-cli info: " << Escaped(e.what()) << '\n';
        return 1;
    }
}

int RunVersionInfo(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (IsHelp(args)) {
        out << kVersionInfoUsage;
        return ExitSolved;
    }
    if (args.size() != 1) return Usage(err, "version-info takes one FILE");
    // Told apart here so that a missing file ends with 66, while a file that opens but has no
    // readable version block throws below and ends with 1.
    if (const int reason = UnreadableFile(args[0]); reason != 0) {
        err << "kestrine-cli version-info: " << Escaped(args[0]) << ": " << std::strerror(reason)
            << '\n';
        return ExitNoInput;
    }
    try {
        const TVerInfoRes info(args[0]);
        Line(out, "file", args[0]);
        Line(out, "file version", info.FileVersionText());
        Line(out, "product version", info.ProductVersionText());
        Line(out, "translation", info.TranslationKey());
        // Joined with a comma between the names: two flags give "a, b", none gives an empty value.
        std::string flags;
        for (const std::string& name : info.FlagNames())
            flags += (flags.empty() ? "" : ", ") + name;
        Line(out, "flags", flags);
        for (const auto& [key, text] : info.StringTable())
            Line(out, key, text);
        return 0;
    } catch (const Exception& e) {
        err << "kestrine-cli version-info: " << Escaped(args[0]) << ": " << e.what() << '\n';
        return 1;
    }
}

}  // namespace kestrine::cli
