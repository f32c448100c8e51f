#pragma once
// One running handler of the window: while any runs, closing the window defers releasing what it
// uses until the last one has returned.
#include "TPixadra_Main.h"

namespace pixadra {

class HandlerScope {
  public:
    explicit HandlerScope(TPixadra_Main& window) : window_(window) { ++window_.handlerDepth_; }
    ~HandlerScope() {
        if (--window_.handlerDepth_ == 0 && window_.releasePending_) window_.ReleaseResources();
    }
    HandlerScope(const HandlerScope&) = delete;
    HandlerScope& operator=(const HandlerScope&) = delete;

  private:
    TPixadra_Main& window_;
};

}  // namespace pixadra
