/* The reference computations of the system's CDDB library, to check ours against. */
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* The disc id of frame offsets and a lead-out frame address. */
unsigned ref_discid(const int *offsets, int count, int leadout);

enum { REF_MAX_TRACKS = 99, REF_TEXT = 512 };

typedef struct {
    int matches;                 /* what the query found */
    char category[64];
    char discid[16];
    char artist[REF_TEXT];
    char title[REF_TEXT];
    char genre[REF_TEXT];
    unsigned year;
    char ext_data[REF_TEXT];
    int tracks;
    char track_titles[REF_MAX_TRACKS][REF_TEXT];
    char error[REF_TEXT];
} ref_entry;

/* Queries a server, steps to the match numbered `choice` and reads it.
   Returns 1 when the entry was read, 0 with error filled otherwise. */
int ref_lookup(const char *host, int port, int http, const char *cgipath, const int *offsets,
               int count, int leadout, int choice, ref_entry *out);

#ifdef __cplusplus
}
#endif
