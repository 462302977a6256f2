#ifndef CATALOG_BOOK_CONVERTER_API_H
#define CATALOG_BOOK_CONVERTER_API_H
/* The plain C interface of converter modules: utility plug-ins (GetName / GetType as for every
 * utility plug-in) that export one book to a file, turn one file into another, look a book up by
 * its ISBN, or fill a book from a file. A module knows nothing of the program's data: it reaches
 * the book only through the opaque handle and the small table of functions it is given.
 *
 * Text crossing the boundary is UTF-8 and NUL-terminated. Whoever calls owns every buffer: a
 * function that writes text gets the buffer and its capacity in bytes, writes at most capacity-1
 * bytes and a NUL, and never keeps a pointer after it returns. This header is fixed, so modules
 * built against it keep working. */

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Converter kinds (the GetType answer). */
enum {
    kConvKindParser = 10,   /* ParseBook: fills the current book from a file */
    kConvKindExport = 50,   /* Execute: writes one book to a file; GetName(0) is the extension, ".txt" */
    kConvKindImport = 100,  /* Execute: turns a file of the extension GetName(0) into another file */
    kConvKindLookup = 101   /* Execute: looks a book up by its ISBN */
};

/* Capacity of the text work area handed to every call. */
enum { kConvBufferSize = 256 };

/* The book being exported or filled; only the functions below can reach it. */
typedef struct TConvBook TConvBook;

typedef struct TConvHost {
    uint32_t Size; /* sizeof(TConvHost) of the program: later versions only add members at the end */
    /* A field of the book (Title, MainAuthor, ISBN, PublishYear, Pages, ...; the name without
     * regard to case) into buf. Returns the byte length of the whole value (without the NUL, so a
     * longer value than fits can be detected), or -1 for a field the book does not have. */
    int32_t (*GetField)(TConvBook *book, const char *field, char *buf, int32_t capacity);
    /* Sets a field (an empty text empties it). 0 when done, -1 otherwise. */
    int32_t (*SetField)(TConvBook *book, const char *field, const char *value);
    /* Links an author (found by the short name, added when missing) to the book; main: 0 or 1. */
    int32_t (*AddAuthor)(TConvBook *book, const char *shortName, int32_t main);
    /* Marks the book with a genre (found by its name, added at the top level when missing). */
    int32_t (*AddGenre)(TConvBook *book, const char *name);
    /* The name of author number index (0 first, main authors first) into buf; -1 past the last. */
    int32_t (*GetAuthor)(TConvBook *book, int32_t index, char *buf, int32_t capacity);
} TConvHost;

/* Kind 50. target: the file to write; bookId: the book; work and buf: work areas of the caller
 * (an integer and kConvBufferSize bytes) that live for the call only. Returns 0 when the file was
 * written; otherwise an error, with its text (UTF-8) in buf. */
typedef int32_t (*TConvExportProc)(const char *target, int32_t bookId, TConvBook *book, const TConvHost *host,
                                   int32_t *work, char *buf, int32_t bufSize);

/* Kinds 100 and 101. result / resultSize: the caller's buffer for the name of the file produced
 * (kind 100) or the result text handed to the parser (kind 101); input: the file to convert or
 * the ISBN. Kind 100: *cont non-zero asks for another conversion of the result (chosen by its
 * extension), zero hands it to the parser. Kind 101: *cont non-zero means the result is to be
 * parsed. *flag is passed on to the parser of a look-up. one: always 1. Returns 0 on success;
 * otherwise an error, with its text in buf. */
typedef int32_t (*TConvExecuteProc)(char *result, int32_t resultSize, const char *input, int32_t *work, char *buf,
                                    int32_t bufSize, uint8_t *cont, uint8_t *flag, int32_t one);

/* Kind 10. Fills the book from file through host. Returns non-zero when the book was filled; on
 * failure buf may hold the reason. */
typedef uint8_t (*TConvParseProc)(const char *file, int32_t *bookId, TConvBook *book, const TConvHost *host,
                                  int32_t *work, char *buf, int32_t bufSize, uint8_t flag1, uint8_t flag2,
                                  uint8_t flag3, uint8_t flag4);

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif
