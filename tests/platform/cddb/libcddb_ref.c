/*
 * Uses the system's libcddb to compute a disc id and to run a full query-then-read lookup against
 * a server, copying the results into a fixed-size ref_entry. Both entry points build the disc
 * through make_disc and free everything they create before returning.
 */
#include "tests/platform/cddb/libcddb_ref.h"

#include <cddb/cddb.h>
#include <stdio.h>
#include <string.h>

static cddb_disc_t *make_disc(const int *offsets, int count, int leadout)
{
    cddb_disc_t *disc = cddb_disc_new();
    for (int i = 0; i < count; ++i) {
        cddb_track_t *t = cddb_track_new();
        cddb_track_set_frame_offset(t, offsets[i]);
        cddb_disc_add_track(disc, t);
    }
    /* The library takes the disc length in whole seconds, and integer division drops the frames,
       so a lead-out of 205050 gives 2734. */
    cddb_disc_set_length(disc, (unsigned)(leadout / 75));
    return disc;
}

unsigned ref_discid(const int *offsets, int count, int leadout)
{
    cddb_disc_t *disc = make_disc(offsets, count, leadout);
    cddb_disc_calc_discid(disc);
    const unsigned id = cddb_disc_get_discid(disc);
    cddb_disc_destroy(disc);
    return id;
}

static void copy(char *dst, size_t size, const char *src)
{
    /* Truncates to size and turns a null string into an empty one. */
    snprintf(dst, size, "%s", src ? src : "");
}

int ref_lookup(const char *host, int port, int http, const char *cgipath, const int *offsets,
               int count, int leadout, int choice, ref_entry *out)
{
    /* The output starts zeroed, so any field a failed lookup never reaches stays empty. */
    memset(out, 0, sizeof *out);
    cddb_log_set_level(CDDB_LOG_NONE);
    libcddb_set_flags(CDDB_F_NO_TRACK_ARTIST);
    cddb_conn_t *conn = cddb_new();
    cddb_disc_t *disc = make_disc(offsets, count, leadout);
    int ok = 0;
    if (!conn) {
        copy(out->error, sizeof out->error, "no connection object");
        cddb_disc_destroy(disc);
        return 0;
    }
    /* With the cache off, each call goes to the server. */
    cddb_cache_disable(conn);
    cddb_set_server_name(conn, host);
    cddb_set_server_port(conn, port);
    cddb_set_timeout(conn, 10);
    cddb_set_charset(conn, "UTF-8");
    if (http) {
        cddb_http_enable(conn);
        cddb_set_http_path_query(conn, cgipath);
    }
    out->matches = cddb_query(conn, disc);
    /* Zero means no match and a negative value means an error; both leave the library's error text
       in error. */
    if (out->matches <= 0) {
        copy(out->error, sizeof out->error, cddb_error_str(cddb_errno(conn)));
        goto done;
    }
    /* Each cddb_query_next steps one match further, so choice 0 reads the first match. */
    for (int i = 0; i < choice; ++i)
        if (!cddb_query_next(conn, disc)) {
            copy(out->error, sizeof out->error, "no such match");
            goto done;
        }
    if (!cddb_read(conn, disc)) {
        copy(out->error, sizeof out->error, cddb_error_str(cddb_errno(conn)));
        goto done;
    }
    copy(out->category, sizeof out->category, cddb_disc_get_category_str(disc));
    snprintf(out->discid, sizeof out->discid, "%08x", cddb_disc_get_discid(disc));
    copy(out->artist, sizeof out->artist, cddb_disc_get_artist(disc));
    copy(out->title, sizeof out->title, cddb_disc_get_title(disc));
    copy(out->genre, sizeof out->genre, cddb_disc_get_genre(disc));
    out->year = cddb_disc_get_year(disc);
    copy(out->ext_data, sizeof out->ext_data, cddb_disc_get_ext_data(disc));
    out->tracks = cddb_disc_get_track_count(disc);
    /* A track of another artist is "artist / title" in the entry; compare it whole. */
    for (int i = 0; i < out->tracks && i < REF_MAX_TRACKS; ++i) {
        cddb_track_t *t = cddb_disc_get_track(disc, i);
        const char *artist = cddb_track_get_artist(t);
        if (artist && *artist)
            snprintf(out->track_titles[i], REF_TEXT, "%s / %s", artist, cddb_track_get_title(t));
        else
            copy(out->track_titles[i], REF_TEXT, cddb_track_get_title(t));
    }
    ok = 1;
/* Every path past the connection check ends here, freeing both the disc and the connection. */
done:
    cddb_disc_destroy(disc);
    cddb_destroy(conn);
    return ok;
}
