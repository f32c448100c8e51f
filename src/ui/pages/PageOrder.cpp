/*
 * Gives where "Zurück" leads: a fixed page for most pages, and for the file page one worked out
 * from the wizard state's database choice and picture source.
 */
#include "pages/PageOrder.h"

namespace pixadra {

namespace {

std::optional<PageId> PageBeforeFile(const WizardState& state) {
    const DatabaseChoice& choice = state.database;
    // With both chosen, the database page led on to the edit page, so the way back goes there.
    if (choice.editing) return PageId::DBDel;
    // With neither editing nor adding, the file page was reached straight from the database page.
    if (!choice.adding) return PageId::DBWelcome;
    switch (state.pictureSource) {
        case PictureSource::Folder:
            return PageId::DBAdd;
        case PictureSource::Movie:
            return PageId::RenderMovie;
        case PictureSource::None:
            break;
    }
    // Adding with no picture source has no page before the file page.
    return std::nullopt;
}

}  // namespace

std::optional<PageId> PageBefore(PageId page, const WizardState& state) {
    switch (page) {
        case PageId::Blank:
        case PageId::Welcome:
            return std::nullopt;
        case PageId::DBWelcome:
        case PageId::Done:
            return PageId::Welcome;
        case PageId::ChooseSource:
        case PageId::DBAdd:
        case PageId::RenderMovie:
        case PageId::DBDel:
            return PageId::DBWelcome;
        case PageId::File:
            return PageBeforeFile(state);
        case PageId::ChooseDataBase:
            return PageId::File;
        case PageId::Options:
            return PageId::ChooseDataBase;
        case PageId::Blend:
            return PageId::Options;
    }
    // Reached only for a value outside the named pages.
    return std::nullopt;
}

}  // namespace pixadra
