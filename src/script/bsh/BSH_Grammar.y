/* The grammar of the script language, an LALR(1) table parser generated at build time.
 *
 * The state stack holds 150 entries and never grows, so long operator chains and deep nesting
 * end with "yacc stack overflow" at a fixed depth. Every binary operator has one precedence and
 * groups from the right; a negation takes the whole rest of the expression; a dash word where an
 * operand is expected is a negation before a word or "!", else an operand word (the word rules
 * come first, which settles the two reduce/reduce choices, on a grave accent and on a further dash
 * word; the build silences that warning alone, a shift/reduce conflict still warns). */

%require "3.2"
%define api.pure full
%define api.prefix {bsh_}
%define api.token.prefix {BSH_TOKEN_}
%param {BshParseContext* context}

%code requires {
#include <string>

#include "script/bsh/BSH_Parser.h"
}

%code {
#include <cstdio>
#include <cstring>

// One entry more than the state stack holds: the generated parser counts a full stack as
// exhausted, while 150 states in use are still allowed.
#define YYINITDEPTH 151
#define YYMAXDEPTH 151

static int bsh_lex(BSH_STYPE* value, BshParseContext* context);
static void bsh_error(BshParseContext* context, const char* message);
}

%union {
    std::string* text;
    BshExpression* expression;
    BshCommand* command;
    BshCommandList* list;
    BshControl* control;
    int op;
}

%token <text> STRING MINUS_STRING VARNAME
%token TERM GRAVE LBRACE RBRACE EQUAL NE LT LE GT GE NOT TEST EXPR
%token IF THEN ELSE ELIF FI FOR IN DO DONE WHILE UNTIL
%token STAR SLASH PLUS MINUS LPAREN RPAREN AND OR

%type <list> List
%type <command> Command SimpleCommand
%type <control> ControlStructure If For While Until
%type <text> Words Word
%type <expression> IfExpression Expression
%type <op> ExpressionOp

%destructor { delete $$; } <text>
%destructor { BSH_FreeExpression($$); } <expression>
%destructor { BSH_FreeCommand($$); } <command>
%destructor { BSH_FreeTree(nullptr, $$); } <list>
%destructor { BSH_FreeControl($$); } <control>

%precedence NEGATION
%right LT LE GT GE EQUAL NE AND OR MINUS_STRING PLUS MINUS STAR SLASH

%start Program

%%

Program
    : List { context->program = $1; }
    ;

List
    : List Command { $$ = BSH_AppendCommand($1, $2); }
    | Command { $$ = BSH_NewList($1); }
    ;

Command
    : SimpleCommand TERM { $$ = $1; }
    | ControlStructure TERM { $$ = BSH_NewControlCommand($1); }
    ;

SimpleCommand
    : Words { $$ = BSH_NewSimpleCommand($1); }
    | VARNAME EQUAL Expression { $$ = BSH_NewAssignment($1, $3); }
    ;

ControlStructure
    : If { $$ = $1; }
    | For { $$ = $1; }
    | While { $$ = $1; }
    | Until { $$ = $1; }
    ;

Words
    : Words Word { $$ = BSH_JoinWords($1, $2); }
    | Word { $$ = $1; }
    ;

Word
    : STRING { $$ = $1; }
    | MINUS_STRING { $$ = $1; }
    | VARNAME { $$ = $1; }
    ;

If
    : IF IfExpression ThenKey List FI { $$ = BSH_NewIf($2, $4, false, nullptr); }
    | IF IfExpression ThenKey List ElseKey List FI { $$ = BSH_NewIf($2, $4, true, $6); }
    ;

ThenKey
    : THEN TERM
    ;

ElseKey
    : ELSE TERM
    ;

IfExpression
    : TEST Expression TERM { $$ = $2; }
    | LBRACE Expression RBRACE TERM { $$ = $2; }
    ;

ExpressionOp
    : MINUS_STRING { $$ = BSH_DashOperator($1); delete $1; }
    | LT { $$ = BSH_OP_LESS; }
    | LE { $$ = BSH_OP_LESS_EQUAL; }
    | GT { $$ = BSH_OP_GREATER; }
    | GE { $$ = BSH_OP_GREATER_EQUAL; }
    | EQUAL { $$ = BSH_OP_EQUAL; }
    | NE { $$ = BSH_OP_NOT_EQUAL; }
    | AND { $$ = BSH_OP_AND; }
    | OR { $$ = BSH_OP_OR; }
    ;

Not
    : MINUS_STRING { delete $1; }
    | NOT
    ;

Expression
    : Word { $$ = BSH_NewWordExpression($1); }
    | GRAVE EXPR Expression GRAVE { $$ = $3; }
    | Expression ExpressionOp Expression %prec PLUS { $$ = BSH_NewOperation($2, $1, $3); }
    | Not Expression %prec NEGATION { $$ = BSH_NewOperation(BSH_OP_NEGATION, $2, nullptr); }
    | LPAREN Expression RPAREN { $$ = $2; }
    | Expression PLUS Expression { $$ = BSH_NewOperation(BSH_OP_PLUS, $1, $3); }
    | Expression MINUS Expression { $$ = BSH_NewOperation(BSH_OP_MINUS, $1, $3); }
    | Expression STAR Expression { $$ = BSH_NewOperation(BSH_OP_TIMES, $1, $3); }
    | Expression SLASH Expression { $$ = BSH_NewOperation(BSH_OP_DIVIDED, $1, $3); }
    ;

For
    : FOR VARNAME IN Words TERM DO TERM List DONE { $$ = BSH_NewFor($2, $4, $8); }
    ;

While
    : WHILE IfExpression DO TERM List DONE { $$ = BSH_NewLoop(BSH_CONTROL_WHILE, $2, $5); }
    ;

Until
    : UNTIL IfExpression DO TERM List DONE { $$ = BSH_NewLoop(BSH_CONTROL_UNTIL, $2, $5); }
    ;

%%

static int bsh_lex(BSH_STYPE* value, BshParseContext* context)
{
    std::string text;
    const int token = BSH_NextToken(&context->scanner, &text);
    if (token == BSH_TOKEN_STRING || token == BSH_TOKEN_MINUS_STRING || token == BSH_TOKEN_VARNAME) {
        value->text = new (std::nothrow) std::string(std::move(text));
        if (value->text == nullptr)
            return BSH_TOKEN_BSH_UNDEF;  // out of memory: the parse ends as a syntax error
    }
    return token;
}

// The generated parser reports a full state stack as exhausted memory; the script language
// names it after the stack.
static void bsh_error(BshParseContext* context, const char* message)
{
    if (std::strcmp(message, "memory exhausted") == 0) {
        context->overflowed = true;
        std::fputs("yacc stack overflow\n", stderr);
    } else {
        std::fputs("syntax error\n", stderr);
    }
    std::fflush(stderr);
}

BshCommandList* BSH_Parse(BshInterpreter* interpreter, const char* text)
{
    (void)interpreter;
    if (text == nullptr)
        return nullptr;
    BshParseContext context;
    try {
        context.scanner.text = text;
        context.scanner.text += '\n';
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    bsh_parse(&context);
    if (context.overflowed) {
        BSH_FreeTree(interpreter, context.program);
        return nullptr;
    }
    return context.program;
}
