// What a binding reads from: a file, or an http(s) transfer. Private to the moniker code.
#pragma once

#include <memory>
#include <string>

#include "platform/ole/OLE_Com.h"

class OleSource {
public:
    enum Step { More, Done, Failed };
    virtual ~OleSource() = default;
    // Appends what has arrived to chunk; waits a little (never long) when nothing has. On Failed,
    // failure and reason say why.
    virtual Step Pump(std::string& chunk, HRESULT& failure, std::string& reason) = 0;
};

std::unique_ptr<OleSource> OLE_OpenFileSource(const std::string& path);
std::unique_ptr<OleSource> OLE_OpenHttpSource(const std::string& url);  // null when http is not built in
