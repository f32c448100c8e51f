#pragma once
// Where "Zurück" leads from each page. Most pages have one page before them; the file page's is
// the page the database choices led through: the adding page of the source chosen, the edit
// page, or the database page itself.
#include <optional>

#include "WizardState.h"
#include "pages/PageId.h"

namespace pixadra {

// The page before `page` as the choices in `state` stand; nullopt where there is none (the first
// pages, and the file page while pictures are to be added from no source).
std::optional<PageId> PageBefore(PageId page, const WizardState& state);

}  // namespace pixadra
