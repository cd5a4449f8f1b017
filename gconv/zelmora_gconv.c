/* A glibc iconv (gconv) module for the seven vendor code pages: NAFITHA,
 * SAKHR, ADOS, IBM, APTEC, ASMO406 and AWORD. Each page decodes into
 * glibc's INTERNAL form (UCS-4), and straight into UTF-8 and Windows-1256,
 * which skips a step for the common targets. There is no encoding into a
 * page: each of them writes one letter with several bytes (its shaped
 * forms), so a character has no single answer. The tables come from
 * libzelmora.
 *
 * The module is stateless: every byte is one character, so a conversion
 * cut anywhere resumes at the next byte. */

#include "zelmora.h"

#include <dlfcn.h>
#include <gconv.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

enum direction { DECODE_INTERNAL, DECODE_UTF8, DECODE_CP1256 };

struct utf8_char {
    uint8_t bytes[4]; /* padded, so each is copied whole */
    uint8_t length;
};

struct tables {
    enum direction dir;
    uint32_t internal[256];
    struct utf8_char utf8[256];
    uint8_t cp1256[256];
    /* The next step's conversion function, found once. */
    __gconv_fct next;
};

static const char* const pages[] = {"NAFITHA", "SAKHR", "ADOS", "IBM", "APTEC", "ASMO406", "AWORD"};

/* The page a gconv name ("NAFITHA//") stands for, or NULL. */
static const char* page_of(const char* name)
{
    for (size_t i = 0; i < sizeof pages / sizeof pages[0]; ++i) {
        size_t n = strlen(pages[i]);
        if (strncmp(name, pages[i], n) == 0 && strcmp(name + n, "//") == 0)
            return pages[i];
    }
    return NULL;
}

static size_t put_utf8(uint32_t c, uint8_t* out)
{
    if (c < 0x80) {
        out[0] = (uint8_t)c;
        return 1;
    }
    if (c < 0x800) {
        out[0] = (uint8_t)(0xC0 | (c >> 6));
        out[1] = (uint8_t)(0x80 | (c & 0x3F));
        return 2;
    }
    out[0] = (uint8_t)(0xE0 | (c >> 12));
    out[1] = (uint8_t)(0x80 | ((c >> 6) & 0x3F));
    out[2] = (uint8_t)(0x80 | (c & 0x3F));
    return 3;
}

int gconv_init(struct __gconv_step* step)
{
    const char* page = page_of(step->__from_name);
    enum direction dir;
    /* INTERNAL into a page is listed only because glibc's module cache
     * takes a name through INTERNAL only when both directions are there;
     * opening it is refused. */
    if (!page)
        return __GCONV_NOCONV;
    if (strcmp(step->__to_name, "INTERNAL") == 0)
        dir = DECODE_INTERNAL;
    else if (strcmp(step->__to_name, "ISO-10646/UTF8/") == 0)
        dir = DECODE_UTF8;
    else if (strcmp(step->__to_name, "CP1256//") == 0)
        dir = DECODE_CP1256;
    else
        return __GCONV_NOCONV;

    size_t index = 0;
    if (zelmora_page_lookup(page, &index) != ZELMORA_OK)
        return __GCONV_NOCONV;
    struct tables* t = calloc(1, sizeof *t);
    if (!t)
        return __GCONV_NOMEM;
    t->dir = dir;
    uint8_t all[256];
    for (int b = 0; b < 256; ++b) {
        all[b] = (uint8_t)b;
        t->internal[b] = zelmora_page_char(index, (uint8_t)b);
        t->utf8[b].length = (uint8_t)put_utf8(t->internal[b], t->utf8[b].bytes);
    }
    uint8_t* cp1256 = NULL;
    size_t size = 0;
    if (zelmora_convert(page, ZELMORA_TARGET_CP1256, all, sizeof all, &cp1256, &size, NULL) != ZELMORA_OK
        || size != 256) {
        zelmora_free(cp1256);
        free(t);
        return __GCONV_NOCONV;
    }
    memcpy(t->cp1256, cp1256, 256);
    zelmora_free(cp1256);

    step->__data = t;
    step->__stateful = 0;
    step->__btowc_fct = NULL;
    step->__min_needed_from = 1;
    step->__max_needed_from = 1;
    step->__min_needed_to = dir == DECODE_INTERNAL ? 4 : 1;
    step->__max_needed_to = dir == DECODE_INTERNAL ? 4 : dir == DECODE_UTF8 ? 3 : 1;
    return __GCONV_OK;
}

void gconv_end(struct __gconv_step* step)
{
    free(step->__data);
}

/* Converts from *In up to InEnd into *Out up to OutEnd; returns
 * __GCONV_EMPTY_INPUT when all input is done, __GCONV_FULL_OUTPUT when the
 * output ran out. Every byte has a character, so nothing is illegal. */
static int run(const struct tables* t, const unsigned char** in, const unsigned char* in_end, unsigned char** out,
               unsigned char* out_end)
{
    const unsigned char* i = *in;
    unsigned char* o = *out;
    int status = __GCONV_EMPTY_INPUT;
    switch (t->dir) {
    case DECODE_CP1256: {
        size_t n = (size_t)(in_end - i);
        if ((size_t)(out_end - o) < n) {
            n = (size_t)(out_end - o);
            status = __GCONV_FULL_OUTPUT;
        }
        for (size_t k = 0; k < n; ++k)
            o[k] = t->cp1256[i[k]];
        i += n;
        o += n;
        break;
    }
    case DECODE_UTF8:
        /* Rounds of as many characters as surely fit (three bytes each, and
         * the fourth byte each copy writes), each without a check. */
        for (;;) {
            size_t n = (size_t)(out_end - o) / 3;
            if (n > 0 && (size_t)(out_end - o) % 3 == 0)
                --n;
            if (n > (size_t)(in_end - i))
                n = (size_t)(in_end - i);
            if (n < 16)
                break;
            for (const unsigned char* end = i + n; i < end; ++i) {
                const struct utf8_char* c = &t->utf8[*i];
                memcpy(o, c->bytes, 4);
                o += c->length;
            }
        }
        while (i < in_end) {
            const struct utf8_char* c = &t->utf8[*i];
            if (out_end - o < c->length) {
                status = __GCONV_FULL_OUTPUT;
                break;
            }
            memcpy(o, c->bytes, c->length);
            o += c->length;
            ++i;
        }
        break;
    case DECODE_INTERNAL: {
        size_t n = (size_t)(in_end - i);
        if ((size_t)(out_end - o) / 4 < n) {
            n = (size_t)(out_end - o) / 4;
            status = __GCONV_FULL_OUTPUT;
        }
        for (size_t k = 0; k < n; ++k)
            memcpy(o + 4 * k, &t->internal[i[k]], 4);
        i += n;
        o += 4 * n;
        break;
    }
    }
    *in = i;
    *out = o;
    return status;
}

/* glibc's record of a loaded module (struct __gconv_loaded_object) starts
 * with the module's file name; a step from the module cache has no
 * __modname, so the name is read from there. */
struct loaded_object_head {
    const char* name;
};

/* The conversion function of the step after this one. glibc keeps a
 * loaded module's function pointer mangled, so it is looked up again in
 * the module's file; a built-in step's is plain. */
static __gconv_fct next_function(struct __gconv_step* next, struct tables* t)
{
    if (!next->__shlib_handle)
        return next->__fct;
    __gconv_fct f = __atomic_load_n(&t->next, __ATOMIC_ACQUIRE);
    if (f)
        return f;
    const char* file = next->__modname;
    if (!file)
        file = ((const struct loaded_object_head*)next->__shlib_handle)->name;
    if (!file)
        return NULL;
    void* handle = dlopen(file, RTLD_LAZY | RTLD_NOLOAD);
    if (!handle)
        return NULL;
    void* symbol = dlsym(handle, "gconv");
    memcpy(&f, &symbol, sizeof f);
    dlclose(handle); /* glibc holds its own reference */
    __atomic_store_n(&t->next, f, __ATOMIC_RELEASE);
    return f;
}

int gconv(struct __gconv_step* step, struct __gconv_step_data* data, const unsigned char** inptrp,
          const unsigned char* inend, unsigned char** outbufstart, size_t* irreversible, int do_flush,
          int consume_incomplete)
{
    struct tables* t = step->__data;
    struct __gconv_step* next_step = step + 1;
    struct __gconv_step_data* next_data = data + 1;
    const int last = (data->__flags & __GCONV_IS_LAST) != 0;
    __gconv_fct fct = NULL;
    if (!last) {
        fct = next_function(next_step, t);
        if (!fct)
            return __GCONV_INTERNAL_ERROR;
    }

    if (do_flush) {
        /* No state to reset: pass the flush along. */
        memset(data->__statep, 0, sizeof *data->__statep);
        if (last)
            return __GCONV_OK;
        return fct(next_step, next_data, NULL, NULL, NULL, irreversible, do_flush, consume_incomplete);
    }

    unsigned char* outbuf = outbufstart ? *outbufstart : data->__outbuf;
    unsigned char* outend = data->__outbufend;
    int status;
    for (;;) {
        const unsigned char* round_start = *inptrp;
        unsigned char* outstart = outbuf;
        status = run(t, inptrp, inend, &outbuf, outend);
        if (outbufstart) {
            *outbufstart = outbuf;
            return status;
        }
        ++data->__invocation_counter;
        if (last) {
            data->__outbuf = outbuf;
            break;
        }
        if (outbuf > outstart) {
            const unsigned char* outerr = data->__outbuf;
            int result = fct(next_step, next_data, &outerr, outbuf, NULL, irreversible, 0, consume_incomplete);
            if (result != __GCONV_EMPTY_INPUT) {
                if (outerr != outbuf) {
                    /* The next step stopped early: convert this round again,
                     * only as far as it took. */
                    *inptrp = round_start;
                    outbuf = outstart;
                    run(t, inptrp, inend, &outbuf, (unsigned char*)outerr);
                    if (outbuf == outstart)
                        --data->__invocation_counter;
                }
                status = result;
            } else if (status == __GCONV_FULL_OUTPUT) {
                status = __GCONV_OK;
            }
        }
        if (status != __GCONV_OK)
            break;
        outbuf = data->__outbuf;
    }
    return status;
}
