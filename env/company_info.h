#pragma once

#include <string>

#include "env/hive.h"

// Who uses the program: the company record from the user's settings, with the maker's details
// as defaults, and the owner and organisation the machine was registered to.
namespace kestrine {

struct CompanyInfo {
    std::string Company;
    std::string Description;
    std::string Logo;
    std::string Addr1;
    std::string Addr2;
    std::string Code;
    std::string Country;
    std::string Email;
    std::string Web;
    std::string Tel;
    std::string Fax;
    std::string User;
};

// Reads "Software\Marrowfield" of the user's hive; writes nothing. An absent value gives the
// default, an empty one stays empty. Raises ERegistryException for a value of another type.
CompanyInfo LoadCompanyInfo(const Hive& user, const Hive& machine);

struct RegisteredUser {
    std::string Owner;
    std::string Organization;
};

// From "Software\Microsoft\Windows NT\CurrentVersion", then, for whichever is still empty,
// "Software\Microsoft\Windows\CurrentVersion" of the machine hive.
void ReadRegisteredUser(const Hive& machine, std::string& owner, std::string& organization);
RegisteredUser LoadRegisteredUser(const Hive& machine);

}  // namespace kestrine
