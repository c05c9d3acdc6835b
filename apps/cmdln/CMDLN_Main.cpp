// karvelin-cmdln: the runtime's companion command-line program.
//
// The runtime starts it with its standard input and output on two pipes. Lines the user types
// (on the terminal, or read from the file named by KARVELIN_CMDLN_INPUT) go to the runtime one
// by one on standard output; lines from the runtime on standard input are shown to the user:
// "show" asks for the prompt, "exit" ends the program, anything else is a reply. The program
// ends at "exit", when the user's input ends, or when the runtime goes away; the runtime sees
// its end as the end of the pipe.
#include <cstdlib>
#include <string>

#include "platform/kernel/KRN_Descriptor.h"

namespace {

constexpr int kFromRuntime = 0;
constexpr int kToRuntime = 1;
constexpr const char* kPrompt = "karvelin> ";

// Collects bytes into lines.
struct LineReader {
    int descriptor = KRN_NO_DESCRIPTOR;
    std::string pending;
    bool ended = false;

    // Reads what is there; false at the end of input (pending may still hold a last line).
    bool Fill()
    {
        char buffer[4096];
        const long got = KRN_ReadDescriptor(descriptor, buffer, sizeof buffer);
        if (got <= 0) {
            ended = true;
            return false;
        }
        pending.append(buffer, size_t(got));
        return true;
    }
    bool NextLine(std::string& line)
    {
        const size_t end = pending.find('\n');
        if (end == std::string::npos) {
            // The last line may come without its line end, but never with a carriage return.
            if (!ended || pending.empty()) return false;
            line.swap(pending);
            pending.clear();
        } else {
            line = pending.substr(0, end);
            pending.erase(0, end + 1);
        }
        if (!line.empty() && line.back() == '\r') line.pop_back();
        return true;
    }
};

void Show(int terminal, const std::string& text)
{
    KRN_WriteDescriptor(terminal, text.data(), text.size());
}

// A line from the runtime: false when it asks the program to end.
bool FromRuntime(const std::string& line, int terminal)
{
    if (line == "exit") return false;
    if (line == "show") Show(terminal, kPrompt);
    else Show(terminal, line + "\n");
    return true;
}

// A line from the user: false when the runtime can no longer be reached.
bool FromUser(const std::string& line)
{
    const std::string out = line + "\n";
    return KRN_WriteDescriptor(kToRuntime, out.data(), out.size()) == long(out.size());
}

}  // namespace

int main()
{
    const char* inputFile = std::getenv("KARVELIN_CMDLN_INPUT");
    const int terminal = KRN_OpenTerminal();
    LineReader user;
    user.descriptor = inputFile && *inputFile ? KRN_OpenForReading(inputFile) : terminal;
    if (user.descriptor < 0) return 2;
    const int shown = terminal >= 0 ? terminal : 2;  // replies go to the terminal, else standard error
    LineReader runtime;
    runtime.descriptor = kFromRuntime;
    const int watched[2] = {runtime.descriptor, user.descriptor};
    std::string line;
    for (;;) {
        const int ready = KRN_WaitReadable(watched, 2, -1);
        if (ready < 0) return 1;
        LineReader& source = ready == 0 ? runtime : user;
        source.Fill();
        while (source.NextLine(line)) {
            const bool goOn = ready == 0 ? FromRuntime(line, shown) : FromUser(line);
            if (!goOn) return 0;
        }
        if (source.ended) return 0;
    }
}
