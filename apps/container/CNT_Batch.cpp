// Batch mode: the events of a script, run one at a time through the platform's input and reply
// scripts, so that each runs to its end before the next.
#include "CNT_Batch.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "control/CTL_Identifiers.h"

namespace {

// The first word of text and what follows it (without the blanks between).
void _CNT_SplitWord(const std::string& text, std::string* word, std::string* rest)
{
    const size_t start = text.find_first_not_of(" \t");
    if (start == std::string::npos) {
        word->clear();
        rest->clear();
        return;
    }
    const size_t end = text.find_first_of(" \t", start);
    *word = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    const size_t next = end == std::string::npos ? std::string::npos : text.find_first_not_of(" \t", end);
    *rest = next == std::string::npos ? "" : text.substr(next);
    while (!rest->empty() && (rest->back() == ' ' || rest->back() == '\t' || rest->back() == '\r')) rest->pop_back();
}

bool _CNT_Number(const std::string& word, long low, long high, long* value)
{
    if (word.empty()) return false;
    char* end = nullptr;
    errno = 0;
    const long n = std::strtol(word.c_str(), &end, 10);
    if (*end != '\0' || errno || n < low || n > high) return false;
    *value = n;
    return true;
}

// "X Y" at the front of rest, taken off it.
bool _CNT_Point(std::string* rest, CntEvent* event)
{
    std::string x, y, after;
    long vx = 0, vy = 0;
    _CNT_SplitWord(*rest, &x, &after);
    _CNT_SplitWord(after, &y, rest);
    if (!_CNT_Number(x, -32768, 32767, &vx) || !_CNT_Number(y, -32768, 32767, &vy)) return false;
    event->x = int(vx);
    event->y = int(vy);
    return true;
}

// One line into an event; false with the reason.
bool _CNT_ParseEvent(const std::string& line, CntEvent* event, std::string* reason)
{
    std::string verb, rest;
    _CNT_SplitWord(line, &verb, &rest);
    if (verb == "move" || verb == "click" || verb == "rightclick") {
        event->kind = verb == "move" ? CNT_MOVE : verb == "click" ? CNT_CLICK : CNT_RIGHTCLICK;
        if (!_CNT_Point(&rest, event)) return *reason = verb + " needs X Y", false;
        if (event->kind == CNT_RIGHTCLICK) {
            event->text = rest.empty() ? "menu cancel" : rest;
            std::string first, after;
            _CNT_SplitWord(rest, &first, &after);
            if (!rest.empty() && first != "menu") return *reason = "rightclick X Y takes a menu choice", false;
        } else if (!rest.empty()) {
            return *reason = verb + " takes X Y only", false;
        }
        return true;
    }
    if (verb == "key" || verb == "keydown" || verb == "keyup") {
        event->kind = verb == "key" ? CNT_KEY : verb == "keydown" ? CNT_KEYDOWN : CNT_KEYUP;
        std::string key, after;
        _CNT_SplitWord(rest, &key, &after);
        if (key.empty() || !after.empty()) return *reason = verb + " needs one key (a, e, escape, return, f1...)", false;
        // The platform names keys in lower case; a person writes "Escape" as readily.
        for (char& c : key) c = char(std::tolower(static_cast<unsigned char>(c)));
        event->text = key;
        return true;
    }
    if (verb == "type") {
        event->kind = CNT_TYPE;
        if (rest.size() < 2 || rest.front() != '"' || rest.back() != '"') return *reason = "type needs \"TEXT\"", false;
        event->text = rest;
        return true;
    }
    if (verb == "wait") {
        event->kind = CNT_WAIT;
        if (!_CNT_Number(rest, 0, 3600000, &event->millis)) return *reason = "wait needs milliseconds", false;
        return true;
    }
    if (verb == "reply" || verb == "snapshot") {
        event->kind = verb == "reply" ? CNT_REPLY : CNT_SNAPSHOT;
        event->text = rest;
        if (rest.empty()) return *reason = verb == "reply" ? "reply needs a reply line" : "snapshot needs a file", false;
        return true;
    }
    if (verb == "about" || verb == "properties") {
        event->kind = verb == "about" ? CNT_ABOUT : CNT_PROPERTIES;
        if (!rest.empty()) return *reason = verb + " takes nothing", false;
        return true;
    }
    return *reason = "unknown event '" + verb + "'", false;
}

// Hands the replies gathered so far to the platform for the event about to run.
int _CNT_GiveReplies(CntSession* session, const CntEvent& event, std::string* replies)
{
    int errorLine = 0;
    if (FAILED(session->host->LoadReplyScript(replies->c_str(), &errorLine))) {
        std::fprintf(stderr, "line %d: a reply the platform does not understand: %s\n", event.line,
                     replies->c_str());
        return 1;
    }
    replies->clear();
    return 0;
}

// The platform's input step of an input event; false for another event.
bool _CNT_InputStep(const CntEvent& event, std::string* step)
{
    const std::string at = std::to_string(event.x) + " " + std::to_string(event.y);
    switch (event.kind) {
    case CNT_MOVE: *step = "move " + at; return true;
    case CNT_CLICK: *step = "click left " + at; return true;
    case CNT_RIGHTCLICK: *step = "click right " + at; return true;
    case CNT_KEY: *step = "key " + event.text; return true;
    case CNT_KEYDOWN: *step = "keydown " + event.text; return true;
    case CNT_KEYUP: *step = "keyup " + event.text; return true;
    case CNT_TYPE: *step = "type " + event.text; return true;
    case CNT_WAIT: *step = "wait " + std::to_string(event.millis); return true;
    default: return false;
    }
}

// Runs a stream of input events as one input script, with the replies gathered for it, to its
// end: what one event starts (a prompt that a menu choice begins) takes the events after it.
int _CNT_RunInput(CntSession* session, const std::vector<const CntEvent*>& stream, std::string* replies)
{
    if (stream.empty()) return 0;
    std::string input;
    for (const CntEvent* event : stream) {
        std::string step;
        _CNT_InputStep(*event, &step);
        input += step + "\n";
    }
    int errorLine = 0;
    if (_CNT_GiveReplies(session, *stream.front(), replies) != 0) return 1;
    if (FAILED(session->host->LoadInputScript(input.c_str(), &errorLine))) {
        const int line = errorLine >= 1 && size_t(errorLine) <= stream.size() ? stream[size_t(errorLine) - 1]->line
                                                                               : stream.front()->line;
        std::fprintf(stderr, "line %d: an event the platform does not understand\n", line);
        return 1;
    }
    session->host->PumpUntilQuit();
    return 0;
}

}  // namespace

int CNT_ParseBatch(const std::string& text, std::vector<CntEvent>* events, std::string* error)
{
    std::vector<CntEvent> read;
    std::istringstream in(text);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        const size_t hash = line.find('#');
        // A "#" inside a quoted reply text is the text's own.
        if (hash != std::string::npos && line.find('"') > hash) line.erase(hash);
        std::string verb, rest;
        _CNT_SplitWord(line, &verb, &rest);
        if (verb.empty()) continue;
        CntEvent event;
        event.line = number;
        std::string reason;
        if (!_CNT_ParseEvent(line, &event, &reason)) return *error = std::to_string(number) + ": " + reason, 1;
        read.push_back(event);
    }
    *events = std::move(read);
    return 0;
}

int CNT_RunBatch(CntSession* session, const std::vector<CntEvent>& events)
{
    // A reply answers the next event: the stream's replies are those given before its last
    // input event, the ones after it wait for what follows the stream.
    std::string replies, streamReplies;
    std::vector<const CntEvent*> stream;
    for (const CntEvent& event : events) {
        std::string step;
        if (_CNT_InputStep(event, &step)) {
            // A right click's menu choice is the reply of its popup.
            if (event.kind == CNT_RIGHTCLICK) replies += event.text + "\n";
            streamReplies += replies;
            replies.clear();
            stream.push_back(&event);
            continue;
        }
        if (event.kind == CNT_REPLY) {
            replies += event.text + "\n";
            continue;
        }
        // The input so far runs to its end before the control is asked or the picture taken.
        if (_CNT_RunInput(session, stream, &streamReplies) != 0) return 1;
        if (!stream.empty()) CNT_ReportUnanswered(session);
        stream.clear();
        switch (event.kind) {
        case CNT_ABOUT:
        case CNT_PROPERTIES: {
            if (_CNT_GiveReplies(session, event, &replies) != 0) return 1;
            const HRESULT hr = event.kind == CNT_ABOUT ? session->control->Invoke(CTL_DISPID_ABOUTBOX)
                                                       : session->control->DoVerb(OLEIVERB_PROPERTIES);
            if (FAILED(hr)) {
                std::fprintf(stderr, "line %d: the control refused the %s\n", event.line,
                             event.kind == CNT_ABOUT ? "about box" : "property page");
                return 1;
            }
            break;
        }
        case CNT_SNAPSHOT: {
            int reason = 0;
            if (FAILED(session->host->WritePicture(session->window, event.text.c_str(), &reason))) {
                std::fprintf(stderr, "line %d: Unable to write %s%s%s\n", event.line, event.text.c_str(),
                             reason ? ": " : "", reason ? std::strerror(reason) : "");
                return 1;
            }
            break;
        }
        default: break;
        }
        CNT_ReportUnanswered(session);
    }
    if (_CNT_RunInput(session, stream, &streamReplies) != 0) return 1;
    CNT_ReportUnanswered(session);
    return 0;
}
