/*
 * Checks that modules added to a StartupSequence are initialised in the order of adding and
 * finalised in reverse, including after a failure part way. One test uses modules that only write
 * to a log; the other two add the calculator's own modules over a fake platform and look at which
 * members of StartupState are set before and after finalising.
 */
#include "app/startup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "../env/fake_paths_platform.h"
#include "../env/temp_folder.h"

namespace kestrine {
namespace {

TEST(StartupSequence, FinalisesTheModulesReachedInReverse) {
    std::vector<std::string> log;
    StartupSequence sequence;
    for (const char* name : {"a", "b", "c", "d"}) {
        sequence.Add({name,
                      [&log, name] {
                          log.push_back(std::string("init ") + name);
                          // c writes its line before it throws and is finalised with the others:
                          // three init lines, then three fin lines, and none for d, which was not
                          // reached.
                          if (std::string(name) == "c") throw std::runtime_error("c failed");
                      },
                      [&log, name] { log.push_back(std::string("fin ") + name); }});
    }
    EXPECT_THROW(sequence.Initialise(), std::runtime_error);
    EXPECT_EQ(log,
              (std::vector<std::string>{"init a", "init b", "init c", "fin c", "fin b", "fin a"}));
    sequence.Finalise();  // nothing twice
    EXPECT_EQ(log.size(), 6U);
}

TEST(CalculatorModules, LoadInOrderAndGoAtShutdown) {
    TempFolder temp;
    FakePathsPlatform platform;
    platform.documents = (temp / "Documents").string();
    platform.exe = (temp / "Marrowfield/bin/kestrine").string();
    // The refrigerant library lies in the maker's data folder.
    temp.Write("Marrowfield/Common Files/RefLib8.rdf", "[R22]\nInternalNumber=22\n");
    const Hive user;
    const Hive machine;
    // Declared outside the block so that it outlives the sequence. Leaving the block destroys the
    // sequence, and that alone must clear the members, as Finalise is not called here.
    StartupState state;
    {
        StartupSequence sequence;
        AddCalculatorModules(sequence, state, user, machine, platform);
        sequence.Initialise();
        ASSERT_TRUE(state.Company && state.Paths && state.RefrigLib && state.Engineering &&
                    state.Registered && state.Report && state.Fractions);
        EXPECT_EQ(state.RefrigLib->CurrentName, "R22");
        EXPECT_EQ(state.Paths->DataFolder, (temp / "Marrowfield/Common Files/").string());
        EXPECT_TRUE(std::filesystem::is_directory(platform.documents + "/Marrowfield/kestrine"));
    }
    EXPECT_FALSE(state.Company || state.Paths || state.RefrigLib || state.Engineering ||
                 state.Registered || state.Report || state.Fractions);
}

TEST(CalculatorModules, NoDocumentsFolderStopsTheStartUpAfterTheCompanyRecord) {
    // platform.documents is left unset, which is what makes Initialise throw.
    FakePathsPlatform platform;
    platform.exe = "/opt/kestrine";
    const Hive user;
    const Hive machine;
    StartupState state;
    StartupSequence sequence;
    AddCalculatorModules(sequence, state, user, machine, platform);
    try {
        sequence.Initialise();
        FAIL() << "started without a documents folder";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Could not find My Documents folder location.");
    }
    EXPECT_FALSE(state.Company);  // finalised again
    EXPECT_FALSE(state.RefrigLib);
}

}  // namespace
}  // namespace kestrine
