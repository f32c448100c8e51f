// libFuzzer target: the language file loader over an arbitrary "Default.lang", then lookups and
// formatting of words with arguments, as the program makes them. Anything that throws or
// crashes is a fault: a broken language file gives "#ERROR#" words, never an error.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "support/Language.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    static const bool prepared = (pixadra::fuzz::Prepare(), true);
    (void)prepared;
    const std::string path = pixadra::fuzz::WriteScratchFile(data, size, "-Default.lang");
    if (!pixadra::LoadLanguageFileFrom(path)) return 0;
    pixadra::GetLanguageWord("Const", "OK");
    pixadra::GetLanguageWord("Headers", "Layer_Welcome");
    pixadra::FormatLanguageWord("GaugeMessages", "AddPicturesToDatabase", {"1", "2", "3"});
    pixadra::FormatLanguageWord("Messages", "NotEnoughMemory", {"%s", "%s%s"});
    for (const std::string& key : pixadra::IniFile::Load(path)->Keys("Components")) {
        pixadra::GetLanguageWord("Components", key);
        pixadra::GetField(key, '_', 2);
    }
    pixadra::FreeLanguageFile();
    return 0;
}
