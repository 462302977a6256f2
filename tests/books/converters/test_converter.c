/* Small converter modules for the tests, one source built several times (CONV_ROLE picks what
 * the module does). They use nothing but the C interface of the program. */
#include "platform/core/BookConverterApi.h"

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Builds one small converter module per CONV_ROLE value. Every build reports a name, a description
   and a kind through GetName and GetType, and exports the one entry point its role selects. The
   export role reads a book through the host callbacks and writes a text card. The import roles
   turn an input name into a renamed result and set whether to continue. The look-up writes a card
   for an ISBN, the parser fills a book from Field=Value lines, and the no-entry role defines only
   the name and kind functions. */
#define EXPORTED __attribute__((visibility("default")))

/* CONV_ROLE must equal one of these values at build time; any other value leaves kName undefined
   and GetName fails to compile. */
#define ROLE_EXPORT 1
#define ROLE_X2Y 2
#define ROLE_Y2Z 3
#define ROLE_PARSER 4
#define ROLE_LOOP 5
#define ROLE_FAILING 6
#define ROLE_NOENTRY 7
#define ROLE_LOOKUP 8

#if CONV_ROLE == ROLE_EXPORT
static const char *kName = ".txt", *kDescription = "Plain text card";
static const uint8_t kKind = kConvKindExport;
#elif CONV_ROLE == ROLE_X2Y
static const char *kName = ".x", *kDescription = "X to Y";
static const uint8_t kKind = kConvKindImport;
#elif CONV_ROLE == ROLE_Y2Z
static const char *kName = ".y", *kDescription = "Y to Z";
static const uint8_t kKind = kConvKindImport;
#elif CONV_ROLE == ROLE_PARSER
static const char *kName = "parser", *kDescription = "Book parser";
static const uint8_t kKind = kConvKindParser;
#elif CONV_ROLE == ROLE_LOOP
static const char *kName = ".loop", *kDescription = "Endless";
static const uint8_t kKind = kConvKindImport;
#elif CONV_ROLE == ROLE_FAILING
static const char *kName = ".bad", *kDescription = "Failing";
static const uint8_t kKind = kConvKindImport;
#elif CONV_ROLE == ROLE_NOENTRY
static const char *kName = ".none", *kDescription = "Without entry points";
static const uint8_t kKind = kConvKindImport;
#elif CONV_ROLE == ROLE_LOOKUP
static const char *kName = "isbn", *kDescription = "ISBN look-up";
static const uint8_t kKind = kConvKindLookup;
#endif

/* Index 0 selects the name and any other index the description. The result is a length byte
   followed by the characters with no terminator, so ".txt" becomes 4 then '.', 't', 'x', 't'. */
EXPORTED void GetName(unsigned char *result, intptr_t index)
{
    const char *s = index == 0 ? kName : kDescription;
    size_t n = strlen(s);
    result[0] = (unsigned char)n;
    memcpy(result + 1, s, n);
}

EXPORTED uint8_t GetType(void) { return kKind; }

/* Returns the result of closing the output, so an error that shows up when the data is flushed
   still counts as a failure. */
__attribute__((unused)) static int copyFile(const char *from, const char *to)
{
    FILE *in = fopen(from, "rb");
    if (!in)
        return -1;
    FILE *out = fopen(to, "wb");
    if (!out) {
        fclose(in);
        return -1;
    }
    char block[4096];
    size_t n;
    while ((n = fread(block, 1, sizeof block, in)) > 0)
        fwrite(block, 1, n, out);
    fclose(in);
    return fclose(out);
}

/* The input's name with another extension. */
__attribute__((unused)) static void renamed(char *result, int32_t size, const char *input, const char *ext)
{
    /* Only the last dot ends the stem, so "a.b.x" with ".y" gives "a.b.y", and "readme" with no
       dot gives "readme.y". */
    const char *dot = strrchr(input, '.');
    size_t stem = dot ? (size_t)(dot - input) : strlen(input);
    snprintf(result, (size_t)size, "%.*s%s", (int)stem, input, ext);
}

#if CONV_ROLE == ROLE_EXPORT
EXPORTED int32_t Execute(const char *target, int32_t bookId, TConvBook *book, const TConvHost *host, int32_t *work,
                         char *buf, int32_t bufSize)
{
    (void)work;
    char title[512], author[256];
    host->GetField(book, "Title", title, sizeof title);
    /* The title "FAIL" gives tests an export error without any file being created. */
    if (strcmp(title, "FAIL") == 0) {
        snprintf(buf, (size_t)bufSize, "this book cannot be written");
        return 1;
    }
    FILE *out = fopen(target, "w");
    if (!out) {
        snprintf(buf, (size_t)bufSize, "cannot open %s", target);
        return 1;
    }
    fprintf(out, "Book %d\nTitle: %s\n", (int)bookId, title);
    /* Authors are read by rising index until the host returns a negative value. */
    for (int i = 0; host->GetAuthor(book, i, author, sizeof author) >= 0; ++i)
        fprintf(out, "Author: %s\n", author);
    /* A host that answers an unknown field with anything but -1 leaves a marker line in the card
       for the test to find. */
    if (host->GetField(book, "NoSuchField", author, sizeof author) != -1)
        fprintf(out, "unknown field answered\n");
    fclose(out);
    return 0;
}
#elif CONV_ROLE == ROLE_X2Y || CONV_ROLE == ROLE_Y2Z || CONV_ROLE == ROLE_LOOP || CONV_ROLE == ROLE_FAILING
EXPORTED int32_t Execute(char *result, int32_t resultSize, const char *input, int32_t *work, char *buf, int32_t bufSize,
                         uint8_t *cont, uint8_t *flag, int32_t one)
{
    (void)work;
    (void)flag;
    (void)one;
#if CONV_ROLE == ROLE_FAILING
    (void)result;
    (void)resultSize;
    (void)input;
    (void)cont;
    snprintf(buf, (size_t)bufSize, "broken input");
    return 1;
#else
    (void)buf;
    (void)bufSize;
#if CONV_ROLE == ROLE_X2Y
    /* "book.x" becomes "book.y" with continue set, and Y2Z then turns it into "book.z" with
       continue cleared. */
    renamed(result, resultSize, input, ".y");
    *cont = 1;
#elif CONV_ROLE == ROLE_Y2Z
    renamed(result, resultSize, input, ".z");
    *cont = 0;
#else
    /* The result keeps the ".loop" extension and continue stays set. The input is never copied. */
    renamed(result, resultSize, input, ".loop");
    *cont = 1;
    return 0;
#endif
    return copyFile(input, result) == 0 ? 0 : (snprintf(buf, (size_t)bufSize, "cannot copy"), 1);
#endif
}
#elif CONV_ROLE == ROLE_LOOKUP
/* An ISBN starting with 0 is not found; any other is answered with a card file named in the
 * text work area of the look-up's caller... here: written next to the program's temp folder. */
EXPORTED int32_t Execute(char *result, int32_t resultSize, const char *input, int32_t *work, char *buf, int32_t bufSize,
                         uint8_t *cont, uint8_t *flag, int32_t one)
{
    (void)work;
    (void)buf;
    (void)bufSize;
    (void)one;
    /* A not-found answer clears continue and returns success without filling result or flag. */
    if (input[0] == '0') {
        *cont = 0;
        return 0;
    }
    const char *dir = getenv("CONV_TEST_DIR");
    snprintf(result, (size_t)resultSize, "%s/isbn.z", dir ? dir : "/tmp");
    FILE *out = fopen(result, "w");
    if (!out)
        return 1;
    fprintf(out, "ISBN=%s\nTitle=Found by ISBN\n", input);
    fclose(out);
    *cont = 1;
    *flag = 1;
    return 0;
}
#elif CONV_ROLE == ROLE_PARSER
/* Lines "Field=Value", "Author=Name", "Genre=Name"; a line "BAD" makes it fail after writing. */
EXPORTED uint8_t ParseBook(const char *file, int32_t *bookId, TConvBook *book, const TConvHost *host, int32_t *work,
                           char *buf, int32_t bufSize, uint8_t f1, uint8_t f2, uint8_t f3, uint8_t f4)
{
    (void)bookId;
    (void)work;
    FILE *in = fopen(file, "r");
    if (!in) {
        snprintf(buf, (size_t)bufSize, "cannot read %s", file);
        return 0;
    }
    char line[1024];
    int ok = 1;
    /* A field that SetField rejects marks the parse failed, but reading goes on with the next
       lines. */
    while (fgets(line, sizeof line, in)) {
        line[strcspn(line, "\r\n")] = 0;
        if (strcmp(line, "BAD") == 0) {
            ok = 0;
            snprintf(buf, (size_t)bufSize, "the file is damaged");
            break;
        }
        char *eq = strchr(line, '=');
        if (!eq)
            continue;
        *eq = 0;
        if (strcmp(line, "Author") == 0)
            host->AddAuthor(book, eq + 1, 1);
        else if (strcmp(line, "Genre") == 0)
            host->AddGenre(book, eq + 1);
        else if (host->SetField(book, line, eq + 1) != 0)
            ok = 0;
    }
    fclose(in);
    char flags[8];
    /* Each flag becomes a 0 or 1 digit, so f1=1, f2=0, f3=5, f4=0 gives "1010". Eight bytes hold
       the four digits and the terminator. */
    snprintf(flags, sizeof flags, "%d%d%d%d", f1 != 0, f2 != 0, f3 != 0, f4 != 0);
    /* This runs even after a "BAD" line or a rejected field, so the book always gets BBK once the
       file has opened. */
    host->SetField(book, "BBK", flags);
    return (uint8_t)ok;
}
#endif
