/*
 * Reads the company details from the user hive, and the registered owner and organization from the
 * machine hive. The company details are read from one key, with built-in defaults passed along for
 * most of them, while the registered names are looked for under two keys in turn. Nothing is
 * cached, so each load reads the hives again.
 */
#include "env/company_info.h"

#include <string_view>

#include "env/app_paths.h"
#include "env/company_defaults.h"

namespace kestrine {
namespace {

constexpr std::string_view kMakerKey = R"(Software\Marrowfield)";
constexpr std::string_view kNtKey = R"(Software\Microsoft\Windows NT\CurrentVersion)";
constexpr std::string_view kWindowsKey = R"(Software\Microsoft\Windows\CurrentVersion)";

}  // namespace

CompanyInfo LoadCompanyInfo(const Hive& user, const Hive& machine) {
    namespace d = company_defaults;
    // Ties each lookup to the same hive and key, so the lines below differ only in value name and
    // fallback.
    const auto read = [&](std::string_view name, std::string_view fallback) {
        return ReadText(user, kMakerKey, name, fallback);
    };
    CompanyInfo info;
    info.Company = read("company", d::Company);
    info.Description = read("description", d::Description);
    // Worked out just before it is needed, from the machine's common-files folder.
    info.Logo = read("logo", GetCommonFilesFolder(machine) + "Marrowfield/ReportLogo.gif");
    info.Addr1 = read("addr1", d::Addr1);
    info.Addr2 = read("addr2", d::Addr2);
    info.Code = read("code", d::Code);
    info.Country = read("country", d::Country);
    info.Email = read("email", d::Email);
    info.Web = read("web", d::Web);
    info.Tel = read("tel", d::Tel);
    info.Fax = read("fax", d::Tel);
    info.User = read("user", "");
    return info;
}

// Both results are cleared first, so nothing the caller had in them survives when neither key
// exists.
void ReadRegisteredUser(const Hive& machine, std::string& owner, std::string& organization) {
    owner.clear();
    organization.clear();
    if (machine.KeyExists(kNtKey)) {
        owner = ReadText(machine, kNtKey, "RegisteredOwner");
        organization = ReadText(machine, kNtKey, "RegisteredOrganization");
    }
    // The second key fills only what is still blank. If the first gave an owner but no
    // organization, the owner stays and just the organization is read here.
    if ((owner.empty() || organization.empty()) && machine.KeyExists(kWindowsKey)) {
        if (owner.empty()) owner = ReadText(machine, kWindowsKey, "RegisteredOwner");
        if (organization.empty()) {
            organization = ReadText(machine, kWindowsKey, "RegisteredOrganization");
        }
    }
}

RegisteredUser LoadRegisteredUser(const Hive& machine) {
    RegisteredUser user;
    ReadRegisteredUser(machine, user.Owner, user.Organization);
    return user;
}

}  // namespace kestrine
