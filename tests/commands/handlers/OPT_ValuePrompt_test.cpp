// The handlers' value routines: ranges, truncation, absent values, bounded texts and prompts.
#include "CommandFixture.h"
#include "commands/handlers/OPT_ValuePrompt.h"

namespace {

class ValueTest : public CommandTest {
protected:
    // A vector of the words after a command word, owned by the test.
    struct Words {
        explicit Words(std::vector<std::string> list) : texts(std::move(list)) {
            texts.insert(texts.begin(), "cmd");
            for (std::string& text : texts) pointers.push_back(text.data());
            pointers.push_back(nullptr);
            count = static_cast<int>(texts.size());
        }
        std::vector<std::string> texts;
        std::vector<char*> pointers;
        int count = 0;
    };
    static int AskedInteger(ZI_Window*, int* value, int, int, const char*, const char*) {
        *value = 42;
        return 1;
    }
    static int AskedText(ZI_Window*, std::string* text, size_t, const char*, const char*) {
        *text = "typed";
        return 1;
    }
};

TEST_F(ValueTest, IntegersAreCheckedAsRealsAndTruncated) {
    struct Case {
        const char* word;
        int answer;
        int value;
    } cases[] = {{"150.7", 1, 150}, {"2000", 1, 2000}, {"1999.9", 1, 1999}, {"149.9", 0, -1}, {"2000.5", 0, -1}};
    for (const Case& c : cases) {
        Words words({"-width", c.word});
        int value = -1;
        EXPECT_EQ(OPT_IntegerOrPrompt(nullptr, &value, "width", 3, 150, 2000, nullptr, nullptr, 0, &words.count,
                                      words.pointers.data()),
                  c.answer)
            << c.word;
        EXPECT_EQ(value, c.value) << c.word;
        EXPECT_EQ(words.count, 1) << c.word;
    }
    ASSERT_EQ(Messages().size(), 2u);
    EXPECT_EQ(Messages()[0].caption, "Integer Error");
}

TEST_F(ValueTest, AbsentValuesAskOnlyWithAPromptText) {
    ZC_GetAppHooks()->PromptInteger = AskedInteger;
    Words last({"-width"});
    int value = 0;
    EXPECT_EQ(OPT_IntegerOrPrompt(nullptr, &value, "width", 3, 0, 100, nullptr, nullptr, 0, &last.count,
                                  last.pointers.data()),
              0);
    EXPECT_EQ(OPT_IntegerOrPrompt(nullptr, &value, "width", 3, 0, 100, "Width?", "Width", 0, &last.count,
                                  last.pointers.data()),
              1);
    EXPECT_EQ(value, 42);
    // "-wi" is too short for "width" (3): absent.
    Words shortened({"-wi", "5"});
    EXPECT_EQ(OPT_IntegerOrPrompt(nullptr, &value, "width", 3, 0, 100, nullptr, nullptr, 0, &shortened.count,
                                  shortened.pointers.data()),
              0);
    EXPECT_EQ(shortened.count, 3);
    // Without a host every prompt is declined.
    double real = 0;
    Words none({});
    EXPECT_EQ(OPT_ScalarOrPrompt(nullptr, &real, "scale", 2, 0, 1, "Scale?", "Scale", 0, &none.count,
                                 none.pointers.data()),
              0);
}

TEST_F(ValueTest, TextsAreBoundedByTheirRoom) {
    ZC_GetAppHooks()->PromptText = AskedText;
    std::string text;
    Words fits({"-title", std::string(255, 't')});
    EXPECT_EQ(OPT_StringOrPrompt(nullptr, &text, OPT_TEXT_ROOM, "title", 1, nullptr, nullptr, 0, &fits.count,
                                 fits.pointers.data()),
              1);
    EXPECT_EQ(text.size(), 255u);
    // A longer word is refused and not asked for again; the option and word are used up.
    Words tooLong({"-title", std::string(256, 't')});
    EXPECT_EQ(OPT_StringOrPrompt(nullptr, &text, OPT_TEXT_ROOM, "title", 1, "Title?", "Title", 0, &tooLong.count,
                                 tooLong.pointers.data()),
              0);
    EXPECT_TRUE(text.empty());
    EXPECT_EQ(tooLong.count, 1);
    // Options are case-sensitive; the missing option goes to the prompt.
    Words capital({"-Title", "x"});
    EXPECT_EQ(OPT_StringOrPrompt(nullptr, &text, OPT_TEXT_ROOM, "title", 1, "Title?", "Title", 0, &capital.count,
                                 capital.pointers.data()),
              1);
    EXPECT_EQ(text, "typed");
    // A value word may begin with a dash.
    Words dash({"-title", "-x"});
    EXPECT_EQ(OPT_TextOrPrompt(nullptr, &text, OPT_TEXT_ROOM, "title", 1, "Title?", "Title", 0, &dash.count,
                               dash.pointers.data()),
              1);
    EXPECT_EQ(text, "-x");
    Words absent({});
    EXPECT_EQ(OPT_TextOrPrompt(nullptr, &text, OPT_TEXT_ROOM, "title", 1, "Title?", "Title", 0, &absent.count,
                               absent.pointers.data()),
              0);  // the choice prompt has no host here
}

}  // namespace
