#pragma once

#include <functional>
#include <utility>

#include "app/MainDlg.h"
#include "platform/Window.h"

// The window run modally, as the program runs it: the script runs from a timer once the modal loop
// runs, and a later timer ends the window with 7, which is what a window still open gives.
class ScriptedMainDlg : public MainDlg
{
public:
    explicit ScriptedMainDlg(std::function<void(platform::Window)> action) : script(std::move(action)) {}

    Result OnInitDialog(Window dialog, WParam focus, LParam param) override
    {
        current = this;
        platform::SetTimer(dialog, 1, 10, &ScriptedMainDlg::Run);
        return MainDlg::OnInitDialog(dialog, focus, param);
    }

private:
    static void Run(platform::Window dialog, uintptr_t id)
    {
        platform::KillTimer(dialog, id);
        current->script(dialog);
        platform::SetTimer(dialog, 2, 30, [](platform::Window main, uintptr_t timer) {
            platform::KillTimer(main, timer);
            platform::EndDialog(main, kStillOpen);
        });
    }

    static inline ScriptedMainDlg* current = nullptr;
    std::function<void(platform::Window)> script;

public:
    static constexpr int kStillOpen = 7;
};
