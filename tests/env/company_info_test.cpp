/*
 * Hives parsed from short registry texts are given to the two loaders, and the tests check which
 * source supplies each field. The company record is read from the user hive with defaults for
 * absent values, and the machine hive only moves the default logo path. The registered user comes
 * from the machine hive alone, where two keys are tried in order.
 */
#include "env/company_info.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "env/reg_file.h"
#include "env/settings_store.h"
#include "temp_folder.h"

namespace kestrine {
namespace {

// The sections carry their own key lines, and these must begin with the root named here;
// MachineHive does the same for the other root.
Hive UserHive(std::string_view sections) {
    return ParseRegFile("Windows Registry Editor Version 5.00\r\n\r\n" + std::string(sections),
                        "HKEY_CURRENT_USER");
}

Hive MachineHive(std::string_view sections) {
    return ParseRegFile("Windows Registry Editor Version 5.00\r\n\r\n" + std::string(sections),
                        "HKEY_LOCAL_MACHINE");
}

TEST(CompanyRecord, DefaultsWithoutAnyKeyAndNothingWritten) {
    TempFolder temp;
    std::ostringstream diag;
    SettingsStore user(temp / "user.reg", "HKEY_CURRENT_USER", false, diag);
    const CompanyInfo info = LoadCompanyInfo(user.Root(), Hive());
    EXPECT_EQ(info.Company, "Marrowfield");
    EXPECT_EQ(info.Logo, "/opt/Common Files/Marrowfield/ReportLogo.gif");
    // Compares two defaults with each other, so a change to the shared number does not break the
    // test.
    EXPECT_EQ(info.Fax, info.Tel);
    EXPECT_EQ(info.User, "");
    // Loading must only read: falling back to defaults may not store them, so the Save below has
    // nothing to write and makes no file.
    EXPECT_FALSE(user.Root().HasChanges());
    user.Save();
    EXPECT_FALSE(std::filesystem::exists(temp / "user.reg"));
}

TEST(CompanyRecord, StoredTextsWinEvenWhenEmpty) {
    const Hive user = UserHive(
        "[HKEY_CURRENT_USER\\Software\\Marrowfield]\r\n"
        "\"user\"=\"Design office\"\r\n\"COMPANY\"=\"\"\r\n\"logo\"=\"/srv/logo.gif\"\r\n");
    const CompanyInfo info = LoadCompanyInfo(user, Hive());
    EXPECT_EQ(info.User, "Design office");
    // Only an absent value gets its default; a stored empty text is a choice and is kept.
    EXPECT_EQ(info.Company, "");
    EXPECT_EQ(info.Logo, "/srv/logo.gif");
    EXPECT_EQ(info.Description, "Engineering software");
}

TEST(CompanyRecord, LogoDefaultFollowsTheCommonFilesFolder) {
    const Hive machine = MachineHive(
        "[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion]\r\n"
        "\"CommonFilesDir\"=\"/srv/common\"\r\n");
    // The stored folder has no trailing separator, so one is added before the rest of the path is
    // joined.
    EXPECT_EQ(LoadCompanyInfo(Hive(), machine).Logo, "/srv/common/Marrowfield/ReportLogo.gif");
}

TEST(CompanyRecord, ValueOfAnotherTypeIsAnError) {
    const Hive user =
        UserHive("[HKEY_CURRENT_USER\\Software\\Marrowfield]\r\n\"tel\"=dword:00000001\r\n");
    // A wrong type is not treated as absent: falling back to the default would hide the damaged
    // entry.
    EXPECT_THROW(LoadCompanyInfo(user, Hive()), ERegistryException);
}

TEST(RegisteredUserRecord, TakesEachNameFromTheFirstKeyThatHasIt) {
    struct Row {
        const char* name;
        const char* sections;
        const char* owner;
        const char* organization;
    };
    // Each name is looked up by itself, first under "Windows NT" and then under "Windows", and an
    // empty text counts as missing. In the last row the owner is found at once as "Ann", but the
    // empty organisation moves on to the second key and gives "Mill", so one record can mix both
    // keys.
    const Row rows[] = {
        {"no keys", "", "", ""},
        {"both under the first key",
         "[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows NT\\CurrentVersion]\r\n"
         "\"RegisteredOwner\"=\"Ann\"\r\n\"RegisteredOrganization\"=\"Works\"\r\n"
         "[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion]\r\n"
         "\"RegisteredOwner\"=\"Bob\"\r\n\"RegisteredOrganization\"=\"Mill\"\r\n",
         "Ann", "Works"},
        {"only under the second key",
         "[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion]\r\n"
         "\"RegisteredOwner\"=\"Bob\"\r\n",
         "Bob", ""},
        {"organisation from the second key",
         "[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows NT\\CurrentVersion]\r\n"
         "\"RegisteredOwner\"=\"Ann\"\r\n\"RegisteredOrganization\"=\"\"\r\n"
         "[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion]\r\n"
         "\"RegisteredOwner\"=\"Bob\"\r\n\"RegisteredOrganization\"=\"Mill\"\r\n",
         "Ann", "Mill"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const RegisteredUser user = LoadRegisteredUser(MachineHive(row.sections));
        EXPECT_EQ(user.Owner, row.owner);
        EXPECT_EQ(user.Organization, row.organization);
    }
}

}  // namespace
}  // namespace kestrine
