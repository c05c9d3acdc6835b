// A recording fake driver for the drawing layer's tests: every slot logs its call with its
// arguments as one text line, and answers what the test set for it (1 unless told otherwise).
#pragma once

#include <map>
#include <string>
#include <vector>

#include "did/draw/DID_Device.h"

struct DidFakePixmap {
    int id;
    float x1, y1, x2, y2;
};

class DidFakeDriver {
public:
    // Fills every slot of the device with a recording operation.
    explicit DidFakeDriver(DidDevice* device);
    ~DidFakeDriver();

    // The calls logged so far, oldest first.
    const std::vector<std::string>& calls() const { return calls_; }
    // The calls whose text starts with the slot name.
    std::vector<std::string> callsOf(const std::string& slot) const;
    // Forgets the logged calls.
    void clear() { calls_.clear(); }
    // Makes a slot answer a value.
    void answer(const std::string& slot, int value) { answers_[slot] = value; }
    // Number of pixmaps made and not freed.
    int livePixmaps() const { return static_cast<int>(live_.size()); }

    // Logs a call and answers the slot's set value.
    int record(const std::string& slot, const std::string& arguments);
    DidFakePixmap* newPixmap(float x1, float y1, float x2, float y2);
    void freePixmap(DidFakePixmap* pixmap);

    static DidFakeDriver* of(DidDevice* device) { return static_cast<DidFakeDriver*>(device->driverRecord); }

private:
    DidDevice* device_;
    std::vector<std::string> calls_;
    std::map<std::string, int> answers_;
    std::vector<DidFakePixmap*> live_;
    int nextPixmap_ = 1;
};

// A number as the log writes it (%g).
std::string DidFakeNumber(double value);
