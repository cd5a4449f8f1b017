/* Converts standard input to standard output through iconv(3) a block of
 * 128 KiB at a time, as zelmora-convert reads: the iconv module's own
 * throughput, without the iconv program's reading of its whole input.
 *
 * usage: iconv_stream FROM TO < in > out */
#include <errno.h>
#include <iconv.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc != 3) {
        fprintf(stderr, "usage: iconv_stream FROM TO < in > out\n");
        return 2;
    }
    iconv_t cd = iconv_open(argv[2], argv[1]);
    if (cd == (iconv_t)-1) {
        perror("iconv_open");
        return 1;
    }
    static char in[128 * 1024], out[4 * 128 * 1024];
    size_t kept = 0;
    ssize_t got;
    while ((got = read(0, in + kept, sizeof in - kept)) > 0) {
        char* ip = in;
        size_t il = kept + (size_t)got;
        char* op = out;
        size_t ol = sizeof out;
        if (iconv(cd, &ip, &il, &op, &ol) == (size_t)-1 && errno != EINVAL) {
            perror("iconv");
            return 1;
        }
        memmove(in, ip, il);
        kept = il;
        for (const char* p = out; p < op;) {
            ssize_t put = write(1, p, (size_t)(op - p));
            if (put < 0) {
                perror("write");
                return 1;
            }
            p += put;
        }
    }
    iconv_close(cd);
    return got < 0 || kept ? 1 : 0;
}
