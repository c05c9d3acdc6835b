// The module: self-registration of its type library, control class and property page, the two
// failure codes, and the module's start.
#include <gtest/gtest.h>

#include "control/CTL_Identifiers.h"
#include "control/CTL_Module.h"
#include "platform/registry/REG_Registry.h"
#include "../support/REG_ScratchStore.h"

namespace {

// Calls the module's register and unregister entry points against a scratch registry, then reads
// back the keys they leave. The fixture builds the key paths from the module's GUIDs, so the tests
// compare stored text with plain literals. Failures come from two sides: an injected error in a
// registry call, and an extra class object that refuses to register.
class ModuleRegistration : public ::testing::Test {
protected:
    static std::string Text(const std::string& key, const char* name = "") { return ScratchRegistry::Text(key, name); }
    ScratchRegistry registry{"ctl_registry"};
    const std::string control = "CLSID\\" + OLE_GuidText(CTL_CLSID_KarvelinCtrl);
    const std::string page = "CLSID\\" + OLE_GuidText(CTL_CLSID_KarvelinPropPage);
    const std::string library = "TypeLib\\" + OLE_GuidText(CTL_LIBID) + "\\1.0";
};

TEST_F(ModuleRegistration, RegistersAndRemovesEveryClass)
{
    ASSERT_EQ(DllRegisterServer(), S_OK);
    EXPECT_EQ(Text(library), "KARVELINLib");
    EXPECT_EQ(Text("Interface\\" + OLE_GuidText(CTL_IID_DKarvelin)), "_DKarvelin");
    EXPECT_EQ(Text("Interface\\" + OLE_GuidText(CTL_IID_DKarvelinEvents)), "_DKarvelinEvents");
    EXPECT_EQ(Text(control), "Karvelin Control");
    EXPECT_EQ(Text(control + "\\ProgID"), "KARVELIN.KarvelinCtrl.1");
    // The flags are stored as decimal text, so 0x20191 is read back as "131473".
    EXPECT_EQ(Text(control + "\\MiscStatus\\1"), std::to_string(0x20191));
    EXPECT_EQ(Text(control + "\\InprocServer32", "ThreadingModel"), "Apartment");
    EXPECT_EQ(Text("KARVELIN.KarvelinCtrl.1\\CLSID"), OLE_GuidText(CTL_CLSID_KarvelinCtrl));
    EXPECT_EQ(Text(page), "Karvelin Property Page");
    ASSERT_EQ(DllUnregisterServer(), S_OK);
    EXPECT_EQ(Text(library), "<none>");
    EXPECT_EQ(Text(control), "<none>");
    EXPECT_EQ(Text(page), "<none>");
    EXPECT_EQ(Text("KARVELIN.KarvelinCtrl.1"), "<none>");
}

TEST_F(ModuleRegistration, AFailedTypeLibraryStopsBeforeTheClasses)
{
    REG_InjectFailure(REG_FAIL_CALL, "RegSetValueExA", 5);
    EXPECT_EQ(DllRegisterServer(), SELFREG_E_TYPELIB);
    EXPECT_EQ(Text(control), "<none>");
    // The injected failure is used up by the call above, so this one succeeds and leaves the keys
    // that the failing removal below needs.
    ASSERT_EQ(DllRegisterServer(), S_OK);
    REG_InjectFailure(REG_FAIL_CALL, "RegDeleteKeyA", 5);
    EXPECT_EQ(DllUnregisterServer(), SELFREG_E_TYPELIB);
    EXPECT_EQ(Text(control), "Karvelin Control");  // left in place
}

// A class of the module whose registration the registry refuses.
class RefusedFactory : public COleObjectFactory {
public:
    RefusedFactory() : COleObjectFactory(CTL_LIBID, nullptr) {}
    BOOL UpdateRegistry(BOOL) override { return FALSE; }
};

TEST_F(ModuleRegistration, AFailedClassIsTheClassCode)
{
    // Constructing the object is enough to enlist it with the module's classes, so it must stay in
    // scope for both calls.
    RefusedFactory refused;
    EXPECT_EQ(DllRegisterServer(), SELFREG_E_CLASS);
    // The library goes in before the classes and is not rolled back when a class fails.
    EXPECT_EQ(Text(library), "KARVELINLib");
    EXPECT_EQ(DllUnregisterServer(), SELFREG_E_CLASS);
}

}  // namespace
