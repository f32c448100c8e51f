// libFuzzer target: the language file loader over an arbitrary "Default.lang", then lookups and
// formatting of words with arguments, as the program makes them. Anything that throws or
// crashes is a fault: a broken language file gives "#ERROR#" words, never an error.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "support/Language.h"
#include "support/Text.h"
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string path = pixadra::fuzz::WriteScratchFile(data, size, "-Default.lang");
    pixadra::Messages messages;
    pixadra::fuzz::Quieten(messages);
    if (!pixadra::LoadLanguageFileFrom(messages, path)) return 0;
    pixadra::GetLanguageWord(messages, "Const", "OK");
    pixadra::GetLanguageWord(messages, "Headers", "Layer_Welcome");
    pixadra::FormatLanguageWord(messages, "GaugeMessages", "AddPicturesToDatabase", {"1", "2", "3"});
    pixadra::FormatLanguageWord(messages, "Messages", "NotEnoughMemory", {"%s", "%s%s"});
    for (const std::string& key : pixadra::IniFile::Load(path)->Keys("Components")) {
        pixadra::GetLanguageWord(messages, "Components", key);
        pixadra::GetField(key, '_', 2);
    }
    return 0;
}
