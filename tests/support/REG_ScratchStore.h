// A registry store of its own for one test, removed with it, and the reading of what the classes
// root holds.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/ole/OLE_Register.h"
#include "platform/registry/REG_Registry.h"

class ScratchRegistry {
public:
    explicit ScratchRegistry(const char* name)
        : store_(std::filesystem::temp_directory_path() / (std::string(name) + "_" + std::to_string(::getpid())))
    {
        ::setenv("KARVELIN_REGISTRY", store_.c_str(), 1);
        REG_Reload();
    }
    ~ScratchRegistry()
    {
        REG_InjectFailure(REG_FAIL_NONE, nullptr, 0);
        REG_Reload();
        ::unsetenv("KARVELIN_REGISTRY");
        std::filesystem::remove(store_);
    }
    ScratchRegistry(const ScratchRegistry&) = delete;
    ScratchRegistry& operator=(const ScratchRegistry&) = delete;

    // A text value of a classes-root key ("" for the default), "<none>" when absent.
    static std::string Text(const std::string& key, const char* name = "")
    {
        std::string value;
        return OLE_ReadClassesText(key, name, &value) ? value : "<none>";
    }

private:
    std::filesystem::path store_;
};
