// Where pixadra-cli finds its language file: beside itself as in the build folder, or in
// ../share/pixadra/ as installed; missing in both, it names both places and does nothing.
#include <gtest/gtest.h>

#include <filesystem>

#include "cli/CliRunner.h"
#include "common/TestSupport.h"
#include "support/FileSystem.h"
#include "support/Language.h"
#include "support/PathNames.h"
namespace pixadra::testing {
namespace {

// A copy of the built pixadra-cli in PREFIX/bin, without a language file beside it.
struct InstalledCopy {
    InstalledCopy() {
        EXPECT_TRUE(CreateFolders(prefix.File("bin")));
        std::filesystem::copy_file(PIXADRA_CLI_PATH, executable);
    }
    void PlaceLanguageFile(const std::string& relativePath) const {
        EXPECT_TRUE(CreateFolders(FolderOf(prefix.File(relativePath))));
        std::filesystem::copy_file(LanguageFilePath(), prefix.File(relativePath));
    }
    TempFolder prefix;
    std::string executable = prefix.File("bin/pixadra-cli");
};

TEST(CliLanguageFile, MissingBesideAndInstalledNamesBothPlaces) {
    InstalledCopy copy;
    TempFolder databases;
    const CliResult result = RunCliAt(copy.executable, {"list", "--databases", databases.Path()});
    EXPECT_EQ(result.status, 1) << Describe(result);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "pixadra-cli: Fatal Error - LanguageFile \"" +
                              copy.prefix.File("bin/Default.lang") + "\" or \"" +
                              copy.prefix.File("share/pixadra/Default.lang") +
                              "\" not found. Exiting program.\n");
}

TEST(CliLanguageFile, FoundInTheInstalledDataFolderOrBesideTheExecutable) {
    for (const char* place : {"share/pixadra/Default.lang", "bin/Default.lang"}) {
        InstalledCopy copy;
        copy.PlaceLanguageFile(place);
        TempFolder databases;
        const CliResult result = RunCliAt(copy.executable, {"list", "--databases", databases.Path()});
        EXPECT_EQ(result.status, 0) << place << "\n" << Describe(result);
    }
}

}  // namespace
}  // namespace pixadra::testing
