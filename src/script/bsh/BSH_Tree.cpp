// Building and freeing the parse tree. The builders run inside the grammar's actions, where an
// exception would leak the parser's stack: they allocate without throwing and answer none when
// memory runs out, after freeing what they were handed.
#include <new>
#include <string>
#include <type_traits>

#include "script/bsh/BSH_Parser.h"
#include "script/bsh/BSH_Tree.h"

// Post-order and recursive, so the call depth follows the depth of the tree. Both operands go
// before the node, since deleting the node first would lose the pointers to them; the node's own
// word goes with it.
void BSH_FreeExpression(BshExpression* expression)
{
    if (expression == nullptr)
        return;
    BSH_FreeExpression(expression->left);
    BSH_FreeExpression(expression->right);
    delete expression;
}

// The else-list is null for an if without "else", which BSH_FreeTree accepts. Nested constructs
// make this recursive: BSH_FreeTree reaches back here through BSH_FreeCommand and BSH_FreeControl.
static void _BSH_FreeIf(BshIf* construct)
{
    if (construct == nullptr)
        return;
    BSH_FreeExpression(construct->condition);
    BSH_FreeTree(nullptr, construct->thenList);
    BSH_FreeTree(nullptr, construct->elseList);
    delete construct;
}

static void _BSH_FreeFor(BshFor* construct)
{
    if (construct == nullptr)
        return;
    BSH_FreeTree(nullptr, construct->body);
    delete construct;
}

static void _BSH_FreeLoop(BshLoop* construct)
{
    if (construct == nullptr)
        return;
    BSH_FreeExpression(construct->condition);
    BSH_FreeTree(nullptr, construct->body);
    delete construct;
}

void BSH_FreeControl(BshControl* control)
{
    if (control == nullptr)
        return;
    // The kind is the only record of which union member is set, so it has to be tested before the
    // union is read. While and until share the last branch because both hold a BshLoop.
    if (control->kind == BSH_CONTROL_IF)
        _BSH_FreeIf(control->construct.ifConstruct);
    else if (control->kind == BSH_CONTROL_FOR)
        _BSH_FreeFor(control->construct.forConstruct);
    else
        _BSH_FreeLoop(control->construct.loopConstruct);
    delete control;
}

// Does not unlink the command from its neighbours or lower a list's count, so it suits only a
// command that is in no list yet or whose whole list is being freed.
void BSH_FreeCommand(BshCommand* command)
{
    if (command == nullptr)
        return;
    if (command->assignment != nullptr) {
        BSH_FreeExpression(command->assignment->expression);
        delete command->assignment;
    }
    BSH_FreeControl(command->control);
    delete command;
}

void BSH_FreeTree(BshInterpreter* interpreter, BshCommandList* list)
{
    (void)interpreter;
    if (list == nullptr)
        return;
    BshCommand* command = list->first;
    while (command != nullptr) {
        // The link has to be read before the command that holds it is freed.
        BshCommand* next = command->next;
        BSH_FreeCommand(command);
        command = next;
    }
    delete list;
}

// A list is only ever started with a command in it, so first and last are both set from the
// beginning; BSH_AppendCommand relies on that when it follows last without a test.
BshCommandList* BSH_NewList(BshCommand* command)
{
    if (command == nullptr)
        return nullptr;
    BshCommandList* list = new (std::nothrow) BshCommandList;
    if (list == nullptr) {
        BSH_FreeCommand(command);
        return nullptr;
    }
    list->first = list->last = command;
    list->count = 1;
    return list;
}

BshCommandList* BSH_AppendCommand(BshCommandList* list, BshCommand* command)
{
    // One missing command discards all the commands collected so far, not just its own place in
    // the list.
    if (list == nullptr || command == nullptr) {
        BSH_FreeTree(nullptr, list);
        BSH_FreeCommand(command);
        return nullptr;
    }
    // The old tail is linked both ways before last moves on. With A and B in the list, appending C
    // sets C's previous to B, B's next to C, last to C and count from 2 to 3.
    command->previous = list->last;
    list->last->next = command;
    list->last = command;
    ++list->count;
    return list;
}

BshCommand* BSH_NewSimpleCommand(std::string* text)
{
    if (text == nullptr)
        return nullptr;
    BshCommand* command = new (std::nothrow) BshCommand;
    if (command != nullptr) {
        command->kind = BSH_COMMAND_SIMPLE;
        // Swapping takes over the characters without allocating, so nothing can throw here; the
        // emptied string is deleted below whether or not the command was made.
        command->text.swap(*text);
    }
    delete text;
    return command;
}

BshCommand* BSH_NewAssignment(std::string* name, BshExpression* expression)
{
    BshCommand* command = nullptr;
    if (name != nullptr && expression != nullptr) {
        command = new (std::nothrow) BshCommand;
        BshAssignment* assignment = new (std::nothrow) BshAssignment;
        if (command != nullptr && assignment != nullptr) {
            command->kind = BSH_COMMAND_ASSIGNMENT;
            assignment->name.swap(*name);
            assignment->expression = expression;
            command->assignment = assignment;
            // The command owns the expression from here on; clearing the pointer turns the shared
            // clean-up at the end into a no-op for it.
            expression = nullptr;
        } else {
            // Either allocation may have failed alone. The two are not linked yet, so each is
            // deleted by itself, and deleting null does nothing.
            delete command;
            delete assignment;
            command = nullptr;
        }
    }
    delete name;
    BSH_FreeExpression(expression);
    return command;
}

BshCommand* BSH_NewControlCommand(BshControl* control)
{
    if (control == nullptr)
        return nullptr;
    BshCommand* command = new (std::nothrow) BshCommand;
    if (command == nullptr) {
        BSH_FreeControl(control);
        return nullptr;
    }
    command->kind = BSH_COMMAND_CONTROL;
    command->control = control;
    return command;
}

// A control record of the kind around a construct already built; frees the construct when the
// record cannot be made.
template <typename Construct>
static BshControl* _BSH_WrapControl(int kind, Construct* construct, void (*freeConstruct)(Construct*))
{
    BshControl* control = new (std::nothrow) BshControl;
    if (control == nullptr) {
        freeConstruct(construct);
        return nullptr;
    }
    control->kind = kind;
    // The member is chosen by the construct's type while the kind comes from the caller. The two
    // must agree, because BSH_FreeControl later trusts the kind alone.
    if constexpr (std::is_same_v<Construct, BshIf>)
        control->construct.ifConstruct = construct;
    else if constexpr (std::is_same_v<Construct, BshFor>)
        control->construct.forConstruct = construct;
    else
        control->construct.loopConstruct = construct;
    return control;
}

BshControl* BSH_NewIf(BshExpression* condition, BshCommandList* thenList, bool withElse,
                      BshCommandList* elseList)
{
    BshIf* construct = nullptr;
    // With withElse true a null elseList fails the build; with withElse false the same null is
    // accepted and stored as "no else".
    if (condition != nullptr && thenList != nullptr && (!withElse || elseList != nullptr))
        construct = new (std::nothrow) BshIf;
    if (construct == nullptr) {
        BSH_FreeExpression(condition);
        BSH_FreeTree(nullptr, thenList);
        BSH_FreeTree(nullptr, elseList);
        return nullptr;
    }
    construct->condition = condition;
    construct->thenList = thenList;
    construct->elseList = elseList;
    // The construct now owns all its parts, so if wrapping fails, _BSH_FreeIf releases them
    // together with it.
    return _BSH_WrapControl(BSH_CONTROL_IF, construct, _BSH_FreeIf);
}

BshControl* BSH_NewFor(std::string* variable, std::string* words, BshCommandList* body)
{
    BshFor* construct = nullptr;
    if (variable != nullptr && words != nullptr && body != nullptr)
        construct = new (std::nothrow) BshFor;
    if (construct == nullptr) {
        delete variable;
        delete words;
        BSH_FreeTree(nullptr, body);
        return nullptr;
    }
    // The texts move into the construct by swap, leaving only the two emptied string objects to
    // delete.
    construct->variable.swap(*variable);
    construct->words.swap(*words);
    construct->body = body;
    delete variable;
    delete words;
    return _BSH_WrapControl(BSH_CONTROL_FOR, construct, _BSH_FreeFor);
}

// The kind is stored unchecked and must be BSH_CONTROL_WHILE or BSH_CONTROL_UNTIL: with the if or
// for code, BSH_FreeControl would read the wrong union member.
BshControl* BSH_NewLoop(int kind, BshExpression* condition, BshCommandList* body)
{
    BshLoop* construct = nullptr;
    if (condition != nullptr && body != nullptr)
        construct = new (std::nothrow) BshLoop;
    if (construct == nullptr) {
        BSH_FreeExpression(condition);
        BSH_FreeTree(nullptr, body);
        return nullptr;
    }
    construct->condition = condition;
    construct->body = body;
    return _BSH_WrapControl(kind, construct, _BSH_FreeLoop);
}

BshExpression* BSH_NewWordExpression(std::string* word)
{
    if (word == nullptr)
        return nullptr;
    BshExpression* expression = new (std::nothrow) BshExpression;
    if (expression != nullptr) {
        expression->op = BSH_OP_WORD;
        expression->word.swap(*word);
    }
    delete word;
    return expression;
}

BshExpression* BSH_NewOperation(int op, BshExpression* left, BshExpression* right)
{
    // Negation needs only its left operand; every other code needs both. BSH_OP_NONE, as
    // BSH_DashOperator answers for "-foo", fails even with both operands present, and they are
    // then freed.
    const bool complete = left != nullptr && (op == BSH_OP_NEGATION || right != nullptr);
    BshExpression* expression = nullptr;
    if (complete && op != BSH_OP_NONE)
        expression = new (std::nothrow) BshExpression;
    if (expression == nullptr) {
        BSH_FreeExpression(left);
        BSH_FreeExpression(right);
        return nullptr;
    }
    expression->op = op;
    expression->left = left;
    expression->right = right;
    return expression;
}

std::string* BSH_JoinWords(std::string* words, std::string* word)
{
    if (words != nullptr && word != nullptr) {
        try {
            // Reserving first puts the one allocation before any change: "ab" and "cde" need 2 + 1
            // + 3 = 6 characters, and both appends then fit without growing the string. When
            // memory runs out, control falls through to the deletes below.
            words->reserve(words->size() + 1 + word->size());
            *words += ' ';
            *words += *word;
            delete word;
            return words;
        } catch (const std::bad_alloc&) {
        }
    }
    delete words;
    delete word;
    return nullptr;
}

// Only reads the word, which stays the caller's to free, unlike the builders' arguments. The
// comparison is exact and minds case, so "-EQ" gives BSH_OP_NONE, and so does "-not", which is not
// in the table.
int BSH_DashOperator(const std::string* word)
{
    static const struct {
        const char* word;
        int op;
    } operators[] = {
        {"-eq", BSH_OP_EQUAL},         {"-ne", BSH_OP_NOT_EQUAL}, {"-le", BSH_OP_LESS_EQUAL},
        {"-lt", BSH_OP_LESS},          {"-ge", BSH_OP_GREATER_EQUAL}, {"-gt", BSH_OP_GREATER},
        {"-or", BSH_OP_OR},            {"-and", BSH_OP_AND},
    };
    if (word == nullptr)
        return BSH_OP_NONE;
    for (const auto& entry : operators) {
        if (*word == entry.word)
            return entry.op;
    }
    return BSH_OP_NONE;
}
