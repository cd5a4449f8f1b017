/* A caller of the installed libzelmora, built with pkg-config by the
 * package test, which compares what it writes with zelmora-convert.
 *
 *   capi_check convert PAGE cp1256|utf-8 FILE CHUNK  converted bytes on stdout, fed
 *                                                    CHUNK bytes at a time; stderr:
 *                                                    "lost N first K"
 *   capi_check detect FILE                           "PAGE\tCONFIDENCE\tORDER"
 *   capi_check copy SOURCE DEST PAGE                 the converted copy (a table with
 *                                                    its memo); stdout: status and result
 *   capi_check errors                                the error values, checked here
 *   capi_check version                               the library's version
 */
#include <zelmora.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Reads the whole file into a heap buffer that the caller frees. The buffer starts at 64 KiB and
   doubles each time it fills. If the file cannot be opened, the program exits with status 2, the
   same status main returns for bad usage. */
static unsigned char* read_file(const char* path, size_t* size)
{
    FILE* f = fopen(path, "rb");
    if (!f) {
        perror(path);
        exit(2);
    }
    /* Worked example: a 100 000-byte file fills the first 65 536 bytes, the buffer grows to 131
       072, and the next read returns the remaining 34 464, which leaves n at 100 000. */
    size_t cap = 1 << 16, n = 0;
    unsigned char* data = malloc(cap);
    size_t got;
    /* The loop ends when fread returns 0, at end of file or on a read error, so n counts only the
       bytes actually read. */
    while ((got = fread(data + n, 1, cap - n, f)) > 0) {
        n += got;
        if (n == cap)
            data = realloc(data, cap *= 2);
    }
    fclose(f);
    *size = n;
    return data;
}

/* Only the exact lower-case "utf-8" selects UTF-8. Any other name, including "UTF-8", selects
   CP1256. */
static zelmora_target target_named(const char* name)
{
    return strcmp(name, "utf-8") == 0 ? ZELMORA_TARGET_UTF8 : ZELMORA_TARGET_CP1256;
}

/* Shared by every check in one run, so a subcommand's exit status also reflects any expectation
   that failed before it. */
static int failures = 0;
/* Records a failed check and carries on, so one run reports every failure on stderr. */
static void expect(int ok, const char* what)
{
    if (!ok) {
        fprintf(stderr, "FAIL: %s\n", what);
        ++failures;
    }
}

/* Converts FILE twice: once through the streaming converter, CHUNK bytes at a time, and once with
   the one-shot call. Both results must agree on bytes and on loss. The streamed bytes then go to
   stdout. CHUNK must be at least 1 for the loop to advance. */
static int convert(const char* page, const char* target, const char* path, size_t chunk)
{
    size_t size = 0;
    unsigned char* data = read_file(path, &size);
    zelmora_converter* c = NULL;
    int status = zelmora_converter_new(page, target_named(target), &c);
    if (status != ZELMORA_OK) {
        fprintf(stderr, "%s\n", zelmora_status_text(status));
        return 1;
    }
    /* The stream, a chunk at a time, and the whole buffer at once, must agree. */
    unsigned char* streamed = malloc(size * 4 + 16);
    size_t streamed_size = 0;
    for (size_t at = 0; at < size; at += chunk) {
        const uint8_t* out;
        size_t out_size;
        /* The last chunk is cut to what remains: 10 bytes in chunks of 4 go in as 4, 4 and 2. */
        size_t n = size - at < chunk ? size - at : chunk;
        if (zelmora_converter_put(c, data + at, n, &out, &out_size) != ZELMORA_OK)
            return 1;
        /* Each piece is appended at once, before the next put, so the output keeps input order. */
        memcpy(streamed + streamed_size, out, out_size);
        streamed_size += out_size;
    }
    const uint8_t* tail;
    size_t tail_size;
    zelmora_lost lost;
    /* Finish hands back the converter's remaining output together with the loss totals for the
       whole stream. Its bytes go after the streamed ones. */
    if (zelmora_converter_finish(c, &tail, &tail_size, &lost) != ZELMORA_OK)
        return 1;
    memcpy(streamed + streamed_size, tail, tail_size);
    streamed_size += tail_size;
    zelmora_converter_free(c);

    uint8_t* whole = NULL;
    size_t whole_size = 0;
    zelmora_lost whole_lost;
    /* The one-shot conversion of the same data is the reference the stream is compared with. */
    if (zelmora_convert(page, target_named(target), data, size, &whole, &whole_size, &whole_lost) != ZELMORA_OK)
        return 1;
    expect(whole_size == streamed_size && memcmp(whole, streamed, whole_size) == 0,
           "the stream in chunks gives the bytes of the whole buffer");
    /* Comparing first_at as well as count catches a chunk boundary that shifts where the first
       loss is reported. */
    expect(whole_lost.count == lost.count && whole_lost.first_at == lost.first_at,
           "the stream in chunks loses what the whole buffer loses");
    fwrite(streamed, 1, streamed_size, stdout);
    /* Both values are printed as unsigned long long, so the output matches the "lost N first K"
       format in the usage text whatever the width of the library's types. */
    fprintf(stderr, "lost %llu first %llu\n", (unsigned long long)lost.count, (unsigned long long)lost.first_at);
    /* whole came from the library, so it goes back through zelmora_free; streamed and data came
       from malloc. */
    zelmora_free(whole);
    free(streamed);
    free(data);
    return failures ? 1 : 0;
}

/* Prints the page, the confidence to two decimals and the order, separated by tabs. First it
   checks that the detected page name equals the name the library gives for its index. */
static int detect(const char* path)
{
    size_t size = 0;
    unsigned char* data = read_file(path, &size);
    zelmora_detection found;
    if (zelmora_detect(data, size, &found) != ZELMORA_OK)
        return 1;
    expect(strcmp(found.page, zelmora_page_name(found.page_index)) == 0, "the detection's page has its index");
    printf("%s\t%.2f\t%s\n", found.page, found.confidence, found.order);
    free(data);
    return failures ? 1 : 0;
}

/* Copies SOURCE to DEST, converting from PAGE to CP1256, and prints the status and every result
   field on one line. The exit status is 0 either way, so the package test reads the outcome from
   stdout. */
static int copy(const char* source, const char* dest, const char* page)
{
    zelmora_copy_result result;
    int status = zelmora_convert_file(source, dest, page, ZELMORA_TARGET_CP1256, &result);
    printf("status %d table %d records %llu memos %llu memo_copy %s failed_file %s errno %d\n", status,
           result.is_table, (unsigned long long)result.records, (unsigned long long)result.memo_blocks,
           result.memo_copy, result.failed_file, result.error_number);
    return 0;
}

static int errors(void)
{
    /* Starts at 99 so the lookup check shows the call wrote 6 instead of leaving the start value. */
    size_t index = 99;
    expect(zelmora_page_count() == 14, "fourteen pages");
    /* The 14 pages are expected at indexes 0 to 13, so index 14 is past the end and must give
       NULL. */
    expect(strcmp(zelmora_page_name(1), "NAFITHA") == 0 && zelmora_page_name(14) == NULL, "pages by index");
    expect(zelmora_page_lookup("asmo406", &index) == ZELMORA_OK && index == 6, "a page in lower case");
    expect(zelmora_page_lookup("EBCDIC", &index) == ZELMORA_ERROR_UNKNOWN_PAGE, "an unknown page");
    expect(zelmora_page_is_byte_for_byte(7) && !zelmora_page_is_byte_for_byte(8), "AWORD byte for byte, UTF-8 not");
    expect(zelmora_page_char(8, 0x41) == 0xFFFFFFFFu, "no byte table for UTF-8");

    /* c starts non-null so the check can see that a failed new sets it to NULL. */
    zelmora_converter* c = (zelmora_converter*)1;
    expect(zelmora_converter_new("EBCDIC", ZELMORA_TARGET_UTF8, &c) == ZELMORA_ERROR_UNKNOWN_PAGE && c == NULL,
           "no converter from an unknown page");
    expect(zelmora_converter_new("NAFITHA", 7, &c) == ZELMORA_ERROR_ARGUMENT, "an unknown target");
    uint8_t* out = NULL;
    size_t out_size = 0;
    /* A NULL buffer with size 3 must be refused. An empty string with size 0 is a valid empty
       conversion, and the loss pointer may be NULL. */
    expect(zelmora_convert("NAFITHA", ZELMORA_TARGET_UTF8, NULL, 3, &out, &out_size, NULL) == ZELMORA_ERROR_ARGUMENT,
           "a null buffer");
    expect(zelmora_convert("NAFITHA", ZELMORA_TARGET_UTF8, "", 0, &out, &out_size, NULL) == ZELMORA_OK
               && out_size == 0,
           "an empty buffer");
    zelmora_free(out);
    expect(zelmora_detect(NULL, 0, NULL) == ZELMORA_ERROR_ARGUMENT, "detection without a result");

    zelmora_copy_result result;
    /* The source is expected not to exist, so the result must carry a non-zero errno. */
    expect(zelmora_convert_file("/nonexistent/t.dbf", "/tmp/zelmora-never.dbf", "NAFITHA", ZELMORA_TARGET_CP1256,
                                &result) == ZELMORA_ERROR_SOURCE && result.error_number != 0,
           "a missing source is an error value with its errno");
    /* A readable source with a destination in a directory that does not exist is a destination
       error. The same path given as both source and destination is refused as the same file. */
    expect(zelmora_convert_file("/etc/hostname", "/nonexistent/copy", "NAFITHA", ZELMORA_TARGET_CP1256, &result)
               == ZELMORA_ERROR_DEST,
           "a copy that cannot be written");
    expect(zelmora_convert_file("/etc/hostname", "/etc/hostname", "NAFITHA", ZELMORA_TARGET_CP1256, NULL)
               == ZELMORA_ERROR_SAME_FILE,
           "a copy onto its source");
    expect(strcmp(zelmora_status_text(ZELMORA_ERROR_UNKNOWN_PAGE), "no code page of that name") == 0,
           "a status in words");
    return failures ? 1 : 0;
}

/* Dispatches on the subcommand together with its exact argument count; anything else prints usage
   and exits with 2. The version command returns 1 only if puts fails. */
int main(int argc, char** argv)
{
    if (argc == 6 && strcmp(argv[1], "convert") == 0)
        return convert(argv[2], argv[3], argv[4], (size_t)strtoul(argv[5], NULL, 10));
    if (argc == 3 && strcmp(argv[1], "detect") == 0)
        return detect(argv[2]);
    if (argc == 5 && strcmp(argv[1], "copy") == 0)
        return copy(argv[2], argv[3], argv[4]);
    if (argc == 2 && strcmp(argv[1], "errors") == 0)
        return errors();
    if (argc == 2 && strcmp(argv[1], "version") == 0)
        return puts(zelmora_version()) < 0;
    fprintf(stderr, "usage: see the comment at the top of capi_check.c\n");
    return 2;
}
