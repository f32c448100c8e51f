#pragma once
// The twelve pages of the wizard by type. Inside the program a page is a PageId; its name, the
// object name of its panel "Layer_...", which is also the key of its header in section "Headers"
// of the language file, is used only where names are needed: headers, and the tests and tools
// that name a page.
#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace pixadra {

enum class PageId {
    Blank,
    Welcome,
    DBWelcome,
    ChooseSource,
    DBAdd,
    RenderMovie,
    DBDel,
    File,
    ChooseDataBase,
    Options,
    Blend,
    Done,
};

struct PageName {
    PageId page;
    const char* layer;  // the panel's object name and the key of the page's header
};

// Every page with its name, in the order of PageId.
inline constexpr std::array<PageName, 12> kPageNames{{
    {PageId::Blank, "Layer_Blank"},
    {PageId::Welcome, "Layer_Welcome"},
    {PageId::DBWelcome, "Layer_DBWelcome"},
    {PageId::ChooseSource, "Layer_ChooseSource"},
    {PageId::DBAdd, "Layer_DBAdd"},
    {PageId::RenderMovie, "Layer_RenderMovie"},
    {PageId::DBDel, "Layer_DBDel"},
    {PageId::File, "Layer_File"},
    {PageId::ChooseDataBase, "Layer_ChooseDataBase"},
    {PageId::Options, "Layer_Options"},
    {PageId::Blend, "Layer_Blend"},
    {PageId::Done, "Layer_Done"},
}};

constexpr bool PageNamesInOrder() {
    for (std::size_t i = 0; i < kPageNames.size(); ++i) {
        if (static_cast<std::size_t>(kPageNames[i].page) != i) return false;
    }
    return static_cast<std::size_t>(PageId::Done) + 1 == kPageNames.size();
}
static_assert(PageNamesInOrder(), "kPageNames lists every page once, in the order of PageId");

constexpr const char* LayerName(PageId page) {
    return kPageNames[static_cast<std::size_t>(page)].layer;
}

// The page of a panel name, compared without regard to case ("layer_options" is Options);
// nullopt for a name that is no page's.
std::optional<PageId> PageNamed(std::string_view layer);

}  // namespace pixadra
