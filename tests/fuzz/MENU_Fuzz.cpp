// libFuzzer target over the menu-bar definition language: every input is scanned, parsed and
// built. A definition must come back exactly when the error list is empty, the list never holds
// more than 30 entries and its closing notice, and everything built is freed again.
#include <cstddef>
#include <cstdint>

#include "menulang/ZCP_MenuScanner.h"
#include "menulang/ZC_MenuParser.h"
#include "menulang/ZC_MenuRecords.h"

namespace {

void Check(bool condition)
{
    if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    MenuDefinition* definition = ZC_ParseMenuBarFromString(reinterpret_cast<const char*>(data), size, nullptr);
    const char* const* errors = ZC_GetMenuBarErrors();
    size_t count = 0;
    while (errors[count]) ++count;
    Check(count <= 31);
    Check((definition != nullptr) == (count == 0));
    if (definition) {
        Check(definition->menuBar.count > 0 && definition->helpMenu);
        for (const MenuRecord* record = definition->menuBar.head; record; record = record->next)
            Check(record->links.count > 0);
    }
    ZC_FreeMenuDefinition(definition, nullptr, nullptr);
    ZC_FreeMenuBarErrors();
    return 0;
}
