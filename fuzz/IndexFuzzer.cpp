// libFuzzer target: the index loader over an arbitrary "NAME.idx", loaded in full and names only.
// Refusals are exceptions derived from PixadraError; anything else is a fault.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "engine/database/IndexLoading.h"
#include "engine/session/Session.h"
#include "support/Errors.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string index = pixadra::fuzz::WriteScratchFile(data, size, "-index.idx");
    const std::string database = index.substr(0, index.size() - 4);
    pixadra::Session session;
    pixadra::fuzz::Quieten(session.messages);
    for (bool namesOnly : {false, true}) {
        try {
            pixadra::LoadDataBase(session, database, {.namesOnly = namesOnly});
        } catch (const pixadra::PixadraError&) {
        }
    }
    return 0;
}
