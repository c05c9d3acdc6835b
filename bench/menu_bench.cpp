// The menu-bar language: loading the built-in redline definition as a window does, and parsing
// generated definitions of growing size (time per byte should stay flat).
#include <benchmark/benchmark.h>

#include <string>

#include "menulang/ZC_MenuParser.h"
#include "menulang/ZC_MenuRecords.h"
#include "zc/menus/ZC_MenuConfig.h"

namespace {

void BM_LoadBuiltinRedline(benchmark::State& state)
{
    for (auto _ : state) {
        MenuDefinition* definition = LoadMenuBarConfig(3);
        benchmark::DoNotOptimize(definition);
        ZC_FreeMenuDefinition(definition, nullptr, nullptr);
    }
}
BENCHMARK(BM_LoadBuiltinRedline);

// Menus of ten items each, every item with a condition, all on the menu bar and the tool bar.
std::string GeneratedDefinition(int menus)
{
    std::string text, bar = "MENU_BAR", tools = "TOOL_BAR";
    for (int m = 0; m < menus; ++m) {
        std::string menu = "MENU_ITEM \"menu" + std::to_string(m) + "\" LABEL \"Menu\" SUB_ITEMS";
        for (int i = 0; i < 10; ++i) {
            std::string name = "item" + std::to_string(m) + "_" + std::to_string(i);
            text += "MENU_ITEM \"" + name + "\" LABEL \"Item\" STATUS_BAR_HELP \"does it\" "
                    "CONDITION SHEET_IS_LOADED AND NOT (REDLINING_EXISTS OR MAGNIFY_IN_RANGE) EXECUTE \"zoom -in\" END\n";
            menu += " \"" + name + "\"";
            tools += " \"" + name + "\"";
        }
        text += menu + " END END\n";
        bar += " \"menu" + std::to_string(m) + "\"";
    }
    return text + bar + " END\n" + tools + " END\n";
}

void BM_ParseGenerated(benchmark::State& state)
{
    std::string text = GeneratedDefinition(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        MenuDefinition* definition = ZC_ParseMenuBarFromString(text.data(), text.size(), nullptr);
        if (!definition)
            state.SkipWithError("the generated definition does not parse");
        ZC_FreeMenuDefinition(definition, nullptr, nullptr);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ParseGenerated)->Arg(10)->Arg(100)->Arg(1000);

}  // namespace
