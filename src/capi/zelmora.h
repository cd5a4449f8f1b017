/* libzelmora: legacy Arabic code pages into Windows-1256 or UTF-8.
 *
 * A small C interface over Zelmora's conversion core: the code pages it
 * reads, conversion of a buffer or of a stream given in chunks, detection
 * of a sample's page, and the converted copy of a file or dBASE table (with
 * its memo file). Every call returns a status; none prints or exits.
 *
 * Link with `pkg-config --cflags --libs zelmora`.
 */
#ifndef ZELMORA_H
#define ZELMORA_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(__GNUC__)
#define ZELMORA_API __attribute__((visibility("default")))
#else
#define ZELMORA_API
#endif

/* The interface's version: the same major number keeps every call as it is. */
#define ZELMORA_API_VERSION_MAJOR 1
#define ZELMORA_API_VERSION_MINOR 0

typedef enum zelmora_status {
    ZELMORA_OK = 0,
    ZELMORA_ERROR_ARGUMENT = 1,        /* a null pointer or a value out of range */
    ZELMORA_ERROR_UNKNOWN_PAGE = 2,    /* no code page of that name */
    ZELMORA_ERROR_NO_MEMORY = 3,
    ZELMORA_ERROR_SOURCE = 4,          /* the source (or its memo file) is missing or cannot be read */
    ZELMORA_ERROR_DEST = 5,            /* the copy (or its memo copy) cannot be created or written */
    ZELMORA_ERROR_SAME_FILE = 6,       /* the copy would overwrite its source */
    ZELMORA_ERROR_TABLE_NEEDS_ONE_BYTE = 7, /* a table converts into Windows-1256 from a single-byte page only */
} zelmora_status;

/* A short English sentence for a status ("no code page of that name"). */
ZELMORA_API const char* zelmora_status_text(int status);

/* The library's version, "1.0.1". */
ZELMORA_API const char* zelmora_version(void);

/* The target of a conversion: the "to" argument below. */
typedef enum zelmora_target {
    ZELMORA_TARGET_CP1256 = 0,
    ZELMORA_TARGET_UTF8 = 1,
} zelmora_target;

/* ---- code pages ------------------------------------------------------- */

/* How many pages the library reads; zelmora_page_name(0..count-1) names
 * them: WINDOWS, the seven vendor pages (NAFITHA, SAKHR, ADOS, IBM, APTEC,
 * ASMO406, AWORD), then the standard pages (UTF-8, IBM864, CP720,
 * ISO-8859-6, MACARABIC, UTF-16). NULL past the end. */
ZELMORA_API size_t zelmora_page_count(void);
ZELMORA_API const char* zelmora_page_name(size_t index);

/* The index of a page named in any letter case, or given as its index in
 * decimal; ZELMORA_ERROR_UNKNOWN_PAGE when there is none. */
ZELMORA_API int zelmora_page_lookup(const char* name, size_t* index);

/* True (1) for the pages that convert one byte into one Windows-1256 byte
 * (WINDOWS and the seven vendor pages), 0 otherwise. */
ZELMORA_API int zelmora_page_is_byte_for_byte(size_t index);

/* For a byte-for-byte page: the Unicode character byte Byte stands for
 * (its Windows-1256 byte's character). 0xFFFFFFFF for any other page. */
ZELMORA_API uint32_t zelmora_page_char(size_t index, uint8_t byte);

/* ---- conversion ------------------------------------------------------- */

/* Characters the target has no place for (written as "?", or U+FFFD in
 * UTF-8): how many, and the input offset of the first. */
typedef struct zelmora_lost {
    uint64_t count;
    uint64_t first_at; /* meaningful when count > 0 */
} zelmora_lost;

/* A stream converted in chunks of any size: a UTF-8 or UTF-16 sequence cut
 * between chunks is carried to the next. */
typedef struct zelmora_converter zelmora_converter;

ZELMORA_API int zelmora_converter_new(const char* from, int to, zelmora_converter** converter);
ZELMORA_API void zelmora_converter_free(zelmora_converter* converter);

/* Converts Size bytes of In. *Out and *OutSize receive the converted bytes,
 * owned by the converter and valid until its next call. */
ZELMORA_API int zelmora_converter_put(zelmora_converter* converter, const void* in, size_t size,
                                      const uint8_t** out, size_t* out_size);

/* Ends the stream: *Out receives what a sequence cut off by its end
 * becomes, Lost (may be NULL) what was lost in the whole stream. The
 * converter then starts a new stream. */
ZELMORA_API int zelmora_converter_finish(zelmora_converter* converter, const uint8_t** out, size_t* out_size,
                                         zelmora_lost* lost);

/* Converts a whole buffer at once. *Out is allocated with malloc (free it
 * with zelmora_free); Lost may be NULL. */
ZELMORA_API int zelmora_convert(const char* from, int to, const void* in, size_t size, uint8_t** out,
                                size_t* out_size, zelmora_lost* lost);
ZELMORA_API void zelmora_free(void* memory);

/* ---- detection -------------------------------------------------------- */

typedef struct zelmora_detection {
    const char* page;  /* the page's name, as zelmora_page_name gives it */
    size_t page_index;
    double confidence; /* 0..1 */
    /* How the sample's text runs: "logical" (in reading order, as every
     * page is read today) or "visual" (stored left to right on screen). */
    const char* order;
} zelmora_detection;

/* Which page wrote Sample (the start of a file: up to 1 MiB is looked at)? */
ZELMORA_API int zelmora_detect(const void* sample, size_t size, zelmora_detection* detection);

/* ---- files and tables ------------------------------------------------- */

typedef struct zelmora_copy_result {
    int is_table;          /* the source is a dBASE table, converted with its structure kept */
    uint64_t records;      /* a table's records converted */
    uint64_t memo_blocks;  /* a table's text memos converted */
    int memo_missing;      /* the table has memo fields but no memo file was found */
    zelmora_lost lost;     /* in a table: the offset is in the table, or in its memo file */
    int first_lost_in_memo;
    int error_number;      /* errno of a failure to read or write, 0 if none */
    /* The file a failure is about (a table's memo file or memo copy), or
     * empty when it is the source or the copy itself. */
    char failed_file[4096];
    char memo_copy[4096];  /* the memo copy written beside Dest, or empty */
} zelmora_copy_result;

/* Writes the converted copy of the file at Source to Dest, whole or not at
 * all. A dBASE table keeps its structure and takes its memo file along
 * under Dest's name (Dest "out/t.dbf" gets "out/t.dbt"); into Windows-1256
 * only. Any other file is converted as text. Result may be NULL. */
ZELMORA_API int zelmora_convert_file(const char* source, const char* dest, const char* from, int to,
                                     zelmora_copy_result* result);

#ifdef __cplusplus
}
#endif

#endif /* ZELMORA_H */
