/* The least a bulletin run can cost: the same job as the bulletin program,
   written plainly in C and linked statically. Reads records 1 to 199 of
   USERFILE.VZ one by one, ranks the five categories with the same stable
   binary insertion sort, writes the 69 lines to a temporary file beside
   VZBG10.TXT, syncs it and renames it over, and shows the same progress
   lines. Built and run only by tools/measure/bulletin_floor.sh.

     cc -O2 -static bulletin_floor.c -o bulletin_floor */
#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

enum { RECORD = 176, PLAYERS = 199, NAME_MAX_ = 20, TOP = 10 };

struct player {
  char name[NAME_MAX_ + 1];
  int32_t experience, crystals_a, crystals_b;
  uint8_t level;
  int16_t max_hit_points, kills;
};

struct entry {
  char name[NAME_MAX_ + 1];
  int64_t key;
};

static struct player players[PLAYERS];
static struct entry ranking[PLAYERS];
static char text[8192];
static size_t text_len;

static int32_t le32(const unsigned char *p) {
  return (int32_t)((uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24);
}
static int16_t le16(const unsigned char *p) { return (int16_t)(p[0] | p[1] << 8); }

static void add_line(const char *s) {
  size_t n = strlen(s);
  memcpy(text + text_len, s, n);
  memcpy(text + text_len + n, "\r\n", 2);
  text_len += n + 2;
}

static int64_t key_of(const struct player *p, int category) {
  switch (category) {
    case 1: return p->experience;
    case 2: return p->level;
    case 3: return (int64_t)p->crystals_a + p->crystals_b;
    case 4: return p->max_hit_points;
    default: return p->kills;
  }
}

/* Stable, largest first: a row goes after every row with a greater or equal key. */
static void sort_descending(void) {
  for (int i = 1; i < PLAYERS; ++i) {
    struct entry e = ranking[i];
    int lo = 0, hi = i;
    while (lo < hi) {
      int mid = (lo + hi) / 2;
      if (ranking[mid].key >= e.key) lo = mid + 1; else hi = mid;
    }
    memmove(&ranking[lo + 1], &ranking[lo], (size_t)(i - lo) * sizeof e);
    ranking[lo] = e;
  }
}

int main(void) {
  static const char *titles[] = {"Experience Points", "Level", "Total Water Crystals",
                                 "Maximum Hit Points", "Total Kills"};
  static const char underline[] = "~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~";
  write(1, "Reading USERFILE.VZ\n", 20);
  int fd = open("USERFILE.VZ", O_RDONLY);
  if (fd < 0) return 1;
  unsigned char r[RECORD];
  for (int i = 1; i <= PLAYERS; ++i) {
    if (pread(fd, r, RECORD, (off_t)i * RECORD) != RECORD) return 100;
    struct player *p = &players[i - 1];
    size_t len = r[47] < NAME_MAX_ ? r[47] : NAME_MAX_;
    memcpy(p->name, r + 48, len);
    p->name[len] = 0;
    for (size_t k = 0; k < len; ++k)
      if ((unsigned char)p->name[k] < 32 || p->name[k] == 127) p->name[k] = ' ';
    p->crystals_a = le32(r + 79);
    p->experience = le32(r + 83);
    p->kills = le16(r + 88);
    p->max_hit_points = le16(r + 107);
    p->crystals_b = le32(r + 120);
    p->level = r[134];
  }
  close(fd);
  write(1, "Creating VZBG10.TXT\n", 20);
  add_line("\f");
  add_line(" ");
  add_line("  -:[ Vornaheim: Skarnvel ]:-");
  add_line("      ~~~~~~~~~~~~~~~~~~~");
  for (int c = 1; c <= 5; ++c) {
    char shown[4] = {(char)('0' + c), ' ', 0};
    write(1, shown, 2);
    for (int i = 0; i < PLAYERS; ++i) {
      memcpy(ranking[i].name, players[i].name, sizeof ranking[i].name);
      ranking[i].key = key_of(&players[i], c);
    }
    sort_descending();
    add_line(" ");
    add_line(titles[c - 1]);
    char line[96];
    snprintf(line, sizeof line, "%.*s", (int)strlen(titles[c - 1]), underline);
    add_line(line);
    for (int p = 0; p < TOP; ++p) {
      /* The place, the name and a blank with 23 dots, cut or filled to 30 columns. */
      char head[NAME_MAX_ + 32];
      snprintf(head, sizeof head, "%2d) %.20s .......................", p + 1, ranking[p].name);
      snprintf(line, sizeof line, "%-30.30s %lld", head, (long long)ranking[p].key);
      add_line(line);
    }
  }
  write(1, "\n", 1);
  int out = open(".VZBG10.TXT.floor", O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (out < 0 || write(out, text, text_len) != (ssize_t)text_len || fsync(out) != 0 || close(out) != 0) return 101;
  return rename(".VZBG10.TXT.floor", "VZBG10.TXT") == 0 ? 0 : 1;
}
