// The shipped language file against the words the program looks up: every section and key it
// asks for is there once, with exactly as many "%s" as the caller passes arguments. The table is
// written out here from the program's lookups, so a renamed key or a lost "%s" in either place
// shows up as a failure instead of a "#ERROR#" dialog at run time.
#include <gtest/gtest.h>

#include <cctype>
#include <iterator>
#include <map>
#include <set>

#include "common/TestSupport.h"
#include "support/Language.h"
#include "support/Text.h"
namespace pixadra {
namespace {

struct NeededWord {
    const char* section;
    const char* key;
    int arguments;  // the number of "%s" the caller fills
};

const NeededWord kNeededWords[] = {
    // Buttons and titles of every message dialog, and single words of the wizard.
    {"Const", "OK", 0},
    {"Const", "Yes", 0},
    {"Const", "No", 0},
    {"Const", "Cancel", 0},
    {"Const", "dlg_warning", 0},
    {"Const", "dlg_error", 0},
    {"Const", "dlg_information", 0},
    {"Const", "dlg_confirmation", 0},
    {"Const", "Next", 0},
    {"Const", "Close", 0},
    {"Const", "None", 0},
    {"Const", "SearchDir", 0},
    {"Const", "New", 0},
    {"Const", "Deleted", 0},
    // Message dialogs.
    {"Messages", "NoDataBaseChoosen", 0},
    {"Messages", "NoDataBaseName", 0},
    {"Messages", "NoOpenPicture", 0},
    {"Messages", "NoSavePicture", 0},
    {"Messages", "ErrorOpenPicture", 1},             // the picture's file name
    {"Messages", "NotEnoughMemory", 2},              // available and needed memory in KB
    {"Messages", "MoreTilesAsInDatabase", 1},        // the highest tile index
    {"Messages", "MoreTilesCellsLeftWhite", 4},      // tiles, use limit, cells without tile, cells
    {"Messages", "TilesUsedToTheLimit", 2},          // cells, use limit
    {"Messages", "MinDistanceLeavesCellsEmpty", 1},  // the most cells that may stay without tile
    {"Messages", "CanNotOpenDonePicture", 0},
    {"Messages", "CanNotBlend", 0},
    {"Messages", "NotAMosaic", 1},               // the mosaic's file
    {"Messages", "MosaicIsPicture", 2},          // the mosaic's file, the picture's
    {"Messages", "MosaicDoesNotMatchTiles", 6},  // file, width, height, tile count, columns, rows
    {"Messages", "CanNotGrab", 0},
    {"Messages", "ConfirmDatabaseDel", 1},      // the database name
    {"Messages", "OldDataBases", 1},            // the list of old databases
    {"Messages", "ConfirmFileOverwrite", 1},    // the file name
    {"Messages", "CanNotRenderPicture", 1},     // the picture's path
    {"Messages", "TooManyTilesForPicture", 3},  // picture width, height, tile count
    {"Messages", "MosaicTooLarge", 2},          // mosaic width and height
    {"Messages", "JpegTooLarge", 3},            // mosaic width and height, the longest side
    {"Messages", "MosaicSidesTooLarge", 2},     // mosaic width and height
    {"Messages", "FormatNotAvailable", 1},      // the format's name
    {"Messages", "MosaicBlockTooLarge", 4},     // mosaic width and height, block bytes, most bytes
    {"Messages", "OutputIsPicture", 2},         // the mosaic's file, the picture's
    {"Messages", "CanNotWriteMosaic", 2},       // the file, the system's reason
    {"Messages", "ReportOverwritesFile", 2},    // the report's file, the file it would replace
    {"Messages", "CanNotWriteReport", 2},       // the report's file, the system's reason
    {"Messages", "DamagedDataBase", 1},         // the database name
    {"Messages", "DamagedDataBases", 1},        // the list of damaged databases
    {"Messages", "DamagedTile", 4},             // tile number, file name, database, reason
    {"Messages", "DataBaseExists", 1},          // the database name
    {"Messages", "DataBaseNameTaken", 1},       // the database name
    {"Messages", "MovieFramesTakenAgain", 3},   // the movie's file name, the database, the frames taken
    {"Messages", "DropTileDeletions", 1},       // the tiles deleted and not yet saved
    // Why a picture did not load, appended to the messages that refuse it.
    {"PictureLoadFailures", "Missing", 1},        // the file's name
    {"PictureLoadFailures", "UnknownFormat", 1},  // the file's name
    {"PictureLoadFailures", "TooLarge", 4},       // the file's name, its width and height, the most pixels
    {"PictureLoadFailures", "Damaged", 1},        // the file's name
    {"PictureLoadFailures", "OutOfMemory", 1},    // the file's name
    {"PictureLoadFailures", "Unreadable", 2},     // the file's name, the system's reason
    // The progress label.
    {"GaugeMessages", "SearchForPictures", 0},
    {"GaugeMessages", "SyncDataBase", 0},
    {"GaugeMessages", "AddPicturesToDatabase", 3},  // done, found, pictures per second
    {"GaugeMessages", "LoadDataBase", 2},           // database name, tile count
    {"GaugeMessages", "SaveDataBaseIndex", 0},
    {"GaugeMessages", "AnalysePicture", 1},  // cell count
    {"GaugeMessages", "FindTiles", 1},       // highest tile index
    {"GaugeMessages", "CreatePicture", 0},
    {"GaugeMessages", "CreateCSV", 0},
    {"GaugeMessages", "PrepareListbox", 0},
    {"GaugeMessages", "WaitForDataBase", 1},     // database name
    {"GaugeMessages", "ComputeTileDetails", 2},  // database name, tiles to measure
    // Page headers.
    {"Headers", "Layer_Blank", 0},
    {"Headers", "Layer_Welcome", 0},
    {"Headers", "Layer_DBWelcome", 0},
    {"Headers", "Layer_ChooseSource", 0},
    {"Headers", "Layer_DBAdd", 0},
    {"Headers", "Layer_RenderMovie", 0},
    {"Headers", "Layer_DBDel", 0},
    {"Headers", "Layer_File", 0},
    {"Headers", "Layer_ChooseDataBase", 0},
    {"Headers", "Layer_Options", 0},
    {"Headers", "Layer_Blend", 0},
    {"Headers", "Layer_Done", 0},
    // Figures of the options and adding pages.
    {"Other", "SizeLabel", 2},          // mosaic width and height
    {"Other", "SizeLabelNoCell", 0},    // too many tiles for the picture
    {"Other", "SizeLabelTooLarge", 2},  // mosaic width and height beyond a BMP file
    {"Other", "SizeLabelTooLargeHint", 0},
    {"Other", "SizeLabelJpegTooLarge", 3},  // mosaic width and height, the longest JPEG side
    {"Other", "SizeLabelJpegTooLargeHint", 0},
    {"Other", "SizeLabelSidesTooLarge", 2},  // mosaic width and height past 2^31 - 1
    {"Other", "SizeLabelMemoryHint", 2},     // available and needed memory in KB
    {"Other", "TileWidthTaken", 3},          // width used, width typed, the shape's step
    {"Other", "TileCountTaken", 3},          // count used, count typed, the minimum
    {"Other", "ResolutionLabel", 3},         // megapixels, side, side
    {"Other", "ResolutionOfDataBase", 3},    // megapixels, side, side
    {"Other", "DataBaseEntry", 2},           // database name, tile count
    {"Other", "DataBaseEntryOneTile", 1},    // database name
    {"Other", "AddSummary", 2},              // pictures added, pictures found
    {"Other", "AddSummarySkipped", 1},       // the reasons joined
    {"Other", "SkippedInDataBase", 1},       // a count each
    {"Other", "SkippedTooSmall", 1},
    {"Other", "SkippedUnreadable", 1},
    {"Other", "AddSummaryCancelled", 1},  // pictures not reached
    {"Other", "AddSummaryFormats", 1},    // "3 JPEG, 1 HEIF"
    {"Other", "AddSummaryProfilesIgnored", 1},
    {"Other", "MovieOpened", 1},  // the movie's file name
    {"Other", "MovieEnded", 1},
    {"Other", "MovieTypes", 1},        // the patterns
    {"Other", "MovieFramesAdded", 1},  // frames added from the opened movie
    {"Other", "AllFilesType", 0},
    {"Other", "DoneOpenMosaic", 0},
    {"Other", "DoneOpenFolder", 0},
    {"Other", "DoneChangeOptions", 0},
    {"Other", "Locale", 0},              // language of the words, for Qt's own dialogs
    {"Other", "LikenessSummary", 5},     // PSNR, cells with a tile, cells, distinct tiles, mean distance
    {"Other", "LikenessBeforeFade", 1},  // the likeness line
    {"Other", "LikenessByDetail", 1},    // the likeness line
    {"Other", "LikenessRating", 2},      // the scale, the step's word
    {"Other", "LikenessStep1", 0},
    {"Other", "LikenessStep2", 0},
    {"Other", "LikenessStep3", 0},
    {"Other", "LikenessStep4", 0},
    {"Other", "LikenessStep5", 0},
    {"Other", "LikenessAdvice", 1},  // the options joined
    {"Other", "LikenessAdviceTiles", 0},
    {"Other", "LikenessAdviceUseLimit", 0},
    {"Other", "LikenessAdviceDatabases", 0},
    {"Other", "LikenessAdviceBestAssignment", 0},
    {"Other", "LikenessAdviceMinDistance", 0},
    {"Other", "LikenessAdviceColorCorrection", 0},
    {"Other", "PrintSizeLabel", 2},  // print width and height in cm
    // The types of the mosaic's save dialog.
    {"Other", "MosaicTypeBmp", 0},
    {"Other", "MosaicTypePng", 0},
    {"Other", "MosaicTypeTiff", 0},
    {"Other", "MosaicTypeJpeg", 0},
    {"Other", "MosaicTypeDzi", 0},
};

// Words that may be empty: the blank start-up page has no header.
const std::set<std::string> kMayBeEmpty = {"Headers/Layer_Blank"};

// The window's captioned controls: every key of section "Components" must name one of them, or
// its caption silently stays the built-in one.
const char* const kCaptionedControls[] = {
    "Label_Gauge",
    "Label_Header",
    "Label_PictureSize",
    "Label_DBDel_1",
    "Label_Resolution_Front",
    "Label_Resolution",
    "Label_FileName_Front",
    "Label_FileName",
    "Label_SourceName_Front",
    "Label_SourceName",
    "Label_Database_Front",
    "Label_Database",
    "Label_ChooseDataBase_1",
    "Label_ChooseSource_1",
    "Label_ChooseSource_2",
    "Label_ChooseSource_3",
    "Label_ChooseSource_4",
    "Label_ChooseSource_5",
    "Label_File_1",
    "Label_File_2",
    "Label_File_in",
    "Label_File_Out",
    "Label_File_3",
    "Label_File_CreateSourcesTable_Desc",
    "Label_Done_1",
    "Label_Blend_1",
    "Label_Blend_2",
    "Label_Blend_3",
    "Label_Blend_Track_2",
    "Label_Blend_Track_1",
    "Label_Blend",
    "Label_Welcome_2",
    "Label_Welcome_1",
    "Label_Welcome_3",
    "Label_DBAdd_1",
    "Label_DBAdd_3",
    "Label_DBAdd_Sync_Desc",
    "Label_DBAdd_Res_Low",
    "Label_DBAdd_Res_Normal",
    "Label_DBAdd_Res_High",
    "Label_DBAdd_Res_VeryHigh",
    "Label_DBResolution",
    "Label_DBAdd_Res",
    "Label_Options_1",
    "Label_Options_2",
    "Label_Options_3",
    "Label_Options_4",
    "Label_Options_7",
    "Label_Options_5",
    "Label_Options_6",
    "Label_Options_FormatType",
    "Label_Options_Dpi",
    "Label_Options_Dpi_Unit",
    "Label_Options_MinDistance",
    "Label_Options_ColorCorrection",
    "Label_Options_ColorCorrection_Unit",
    "CheckBox_Options_StoreDpi",
    "CheckBox_Options_BestAssignment",
    "CheckBox_Options_EveryTileOnce",
    "CheckBox_Options_DetailMatching",
    "CheckBox_Options_QuickDecode",
    "Label_RenderMovie_2",
    "Label_RenderMovie_1",
    "Label_RenderMovie_3",
    "Label_DBWelcome_1",
    "Label_DBWelcome_2",
    "Label_ChooseSource_DBDir",
    "Label_DBWelcome_3",
    "Btn_DBDel_Del",
    "Btn_DBDel_SavePicture",
    "Btn_DBDel_DelDatabase",
    "Btn_File_Save",
    "Btn_File_Open",
    "Btn_Blend_Preview",
    "Btn_RenderMovie_Play",
    "Btn_RenderMovie_Stop",
    "Btn_RenderMovie_Open",
    "Btn_ChooseSource_DBDir",
    "Btn_Next",
    "Btn_Prev",
    "Btn_Cancel",
    "CheckBox_File_CreateSourcesTable",
    "CheckBox_DBAdd_Rekursive",
    "CheckBox_DBAdd_Preview",
    "CheckBox_DBAdd_QuickDecode",
    "CheckBox_DBAdd_Sync",
    "CheckBox_DBWelcome_SearchDataBase",
    "CheckBox_DBWelcome_DelDataBase",
    "Radio_ChooseSource_Folder",
    "Radio_ChooseSource_Movie",
    "Radio_Options_FormatType_Landscape",
    "Radio_Options_FormatType_Square",
    "Radio_Options_FormatType_Portrait",
    "Radio_DBWelcome_Existing",
    "Radio_DBWelcome_New",
};

std::string ShippedFile() {
    return std::string(PIXADRA_SOURCE_DIR) + "/data/Default.lang";
}

int CountOf(const std::string& text, const std::string& part) {
    int count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
    return count;
}

// Keys of a section as the file lists them, folded to lower case (sections and keys match
// without regard to case, so "Next" and "next" are one key).
std::map<std::string, int> KeyCounts(const IniFile& ini, const std::string& section) {
    std::map<std::string, int> counts;
    for (std::string key : ini.Keys(section)) {
        for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        ++counts[key];
    }
    return counts;
}

std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

class DefaultLang : public ::testing::Test {
  protected:
    void SetUp() override {
        const auto loaded = IniFile::Load(ShippedFile());
        ASSERT_TRUE(loaded.has_value()) << ShippedFile();
        ini_ = *loaded;
    }
    IniFile ini_ = IniFile::Parse("");
};

TEST_F(DefaultLang, HasEveryWordOnceWithItsArguments) {
    for (const NeededWord& word : kNeededWords) {
        const std::string where = std::string(word.section) + "/" + word.key;
        SCOPED_TRACE(where);
        const auto value = ini_.Value(word.section, word.key);
        if (!value) {
            ADD_FAILURE() << "missing";
            continue;
        }
        const std::string text = TrimBlanksAndControls(*value);
        EXPECT_NE(text, "#ERROR#");
        if (!kMayBeEmpty.count(where)) {
            EXPECT_FALSE(text.empty());
        }
        EXPECT_EQ(CountOf(text, "%s"), word.arguments);
        // Only "%s" is replaced; any other "%" would be shown as it stands.
        EXPECT_EQ(CountOf(text, "%"), word.arguments);
        // A second line of the same key would never be read.
        EXPECT_EQ(KeyCounts(ini_, word.section)[Lower(word.key)], 1);
    }
}

TEST_F(DefaultLang, CaptionsEveryControlOnceAndNothingElse) {
    const std::set<std::string> controls(std::begin(kCaptionedControls), std::end(kCaptionedControls));
    std::set<std::string> controlsFolded;
    for (const std::string& name : controls) controlsFolded.insert(Lower(name));
    const std::map<std::string, int> keys = KeyCounts(ini_, "Components");
    for (const auto& [key, count] : keys) {
        SCOPED_TRACE(key);
        EXPECT_EQ(count, 1);
        EXPECT_TRUE(controlsFolded.count(key)) << "names no captioned control";
    }
    for (const std::string& name : controls) {
        SCOPED_TRACE(name);
        const auto value = ini_.Value("Components", name);
        if (!value) {
            ADD_FAILURE() << "missing";
            continue;
        }
        // Captions are set as they stand: no arguments, no line breaks to expand.
        EXPECT_EQ(value->find("%s"), std::string::npos);
        EXPECT_EQ(value->find("#13#10"), std::string::npos);
    }
}

TEST_F(DefaultLang, IsValidUtf8) {
    const std::string bytes = testing::ReadFileText(ShippedFile());
    ASSERT_FALSE(bytes.empty());
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        const int length = lead < 0x80           ? 1
                           : (lead >> 5) == 0x6  ? 2
                           : (lead >> 4) == 0xE  ? 3
                           : (lead >> 3) == 0x1E ? 4
                                                 : 0;
        ASSERT_NE(length, 0) << "byte " << i;
        ASSERT_LE(i + length, bytes.size()) << "byte " << i;
        for (int k = 1; k < length; ++k) {
            ASSERT_EQ(static_cast<unsigned char>(bytes[i + k]) >> 6, 0x2) << "byte " << i + k;
        }
        i += length;
    }
}

}  // namespace
}  // namespace pixadra
