// karvelin-cmdln: the runtime's companion command-line program.
//
// The runtime starts it with its standard input and output on two pipes, and hands it its own
// standard input as descriptor 3. Lines the user gives (read from the file named by
// KARVELIN_CMDLN_INPUT, else from the runtime's standard input, typed or piped, else typed on
// the terminal) go to the runtime one by one on standard output; lines from the runtime on standard input are shown to the user:
// "show" asks for the prompt, "exit" ends the program, anything else is a reply. The program
// ends at "exit" or when the runtime goes away; when the user's input ends it closes its side of
// the pipe, which the runtime sees as its end, and shows the replies still coming.
#include <cstdlib>
#include <string>

#include "platform/kernel/KRN_Descriptor.h"
#include "platform/kernel/KRN_Process.h"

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
    if (inputFile && *inputFile) user.descriptor = KRN_OpenForReading(inputFile);
    else user.descriptor = KRN_IsOpenDescriptor(KRN_HANDED_INPUT) ? KRN_HANDED_INPUT : terminal;
    if (user.descriptor < 0) return 2;
    const int shown = terminal >= 0 ? terminal : 2;  // replies go to the terminal, else standard error
    LineReader runtime;
    runtime.descriptor = kFromRuntime;
    const int watched[2] = {runtime.descriptor, user.descriptor};
    int sources = 2;  // the runtime, and the user while there is input
    std::string line;
    for (;;) {
        const int ready = KRN_WaitReadable(watched, sources, -1);
        if (ready < 0) return 1;
        LineReader& source = ready == 0 ? runtime : user;
        source.Fill();
        while (source.NextLine(line)) {
            const bool goOn = ready == 0 ? FromRuntime(line, shown) : FromUser(line);
            if (!goOn) return 0;
        }
        if (!source.ended) continue;
        if (ready == 0) return 0;
        // The user's input has ended (a piped file, say): the runtime sees the end of the pipe,
        // and the replies to the lines already sent are still shown until it says "exit".
        KRN_CloseDescriptor(kToRuntime);
        sources = 1;
    }
}
