/* The data-access driver contract: the one header a driver includes.
 *
 * A driver is a shared object <Name>.so in its own subfolder of the program folder's Drivers/
 * folder. Its host (the server configurator, or the server's passport module) loads it by
 * absolute path with RTLD_NOW and never changes the current directory: a driver finds libraries
 * of its own through $ORIGIN in its run path. DriverContract.md beside this header says what each
 * entry point is asked to do.
 *
 * Every entry point and callback is extern "C" with the platform's calling convention. Texts are
 * windows-1251 and zero-terminated; file paths are the file system's own bytes. A text a driver
 * returns stays the driver's and valid until its next call on that thread; the host copies it at
 * once. Bytes the host hands in are valid only during the call. No exception may leave an entry
 * point.
 */
#ifndef VERAN_MDD_DRIVER_H
#define VERAN_MDD_DRIVER_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define MDD_DRIVER_EXPORT __attribute__((visibility("default")))

/* A window handle: the address of the owner QWidget as an integer, 0 for none. */
typedef intptr_t TMddWindow;

/* Tag types. */
#define MDD_TAG_ANALOG 1
#define MDD_TAG_DISCRETE 2

/* Host kinds of the init record. */
#define MDD_HOST_CONFIGURATOR 0
#define MDD_HOST_SERVER 1

/* Version of TMddInitRecord this header describes. */
#define MDD_INIT_RECORD_VERSION 1

/* Result codes of the multi-tag entry points and of their items (HRESULT form). */
#define MDD_S_OK 0x00000000u
#define MDD_S_FALSE 0x00000001u          /* not every item succeeded */
#define MDD_E_FAIL 0x80004005u
#define MDD_E_OUTOFMEMORY 0x8007000Eu
#define MDD_E_INVALIDARG 0x80070057u
#define MDD_E_BADRIGHTS 0xC0040006u      /* wrong kind of access */
#define MDD_E_INVALIDHANDLE 0xC0040001u
#define MDD_E_UNKNOWNITEMID 0xC0040007u
#define MDD_E_NOTPROCESSED 0xC0040036u   /* an item not processed yet; it has no text */

#pragma pack(push, 1)

/* The value record of READTAG, WRITETAG and the history entry points (18 bytes). */
typedef struct TTagValue {
    int32_t Type;     /* MDD_TAG_ANALOG or MDD_TAG_DISCRETE */
    int64_t Time;     /* FILETIME, UTC: 100 ns since 1601-01-01 */
    uint8_t Status;   /* 0 good, otherwise a code of the driver that GETSTRINGERROR explains */
    uint8_t Status2;  /* second status byte */
    union {
        float AsFloat;      /* analog */
        uint8_t AsByte;     /* discrete: 0 off */
        uint8_t Bytes[4];
    } Value;
} TTagValue;

/* What GETINFOTAG fills (16 bytes). */
typedef struct TTagInfo {
    int32_t TYPE_TAG;
    uint8_t ReadAccess;
    uint8_t WriteAccess;
    uint8_t UseScaling;
    float HighLimit;
    float LowLimit;
    uint8_t HistoryOneMay; /* the history entry points serve this tag */
} TTagInfo;

/* One item of the multi-tag entry points (30 bytes). */
typedef struct TMDDTag {
    int32_t Device;
    int32_t Tag;
    TTagValue Value;
    int32_t Result; /* the item's own result code, MDD_E_NOTPROCESSED before the call */
} TMDDTag;

/* One point of MULTIREADHISTORYTAGS2 (22 bytes): the value and the index of its item. */
typedef struct TMddHistoryPoint {
    TTagValue Value;
    int32_t Item;
} TMddHistoryPoint;

/* A configuration block a driver hands back: its bytes stay the driver's. */
typedef struct TMddBlob {
    const void *Data;
    int32_t Size;
} TMddBlob;

/* The record of SETNAMETAG: the host's texts; a driver that renames sets a pointer to a text of
 * its own (valid until its next call) and the host copies it at once. */
typedef struct TagName {
    uint8_t Type;
    const char *Group;
    const char *Name;
    const char *Description;
} TagName;

/* The address record of the tag-address callback (18 bytes). Bytes 5 to 8 are not written. */
typedef struct TMddTagAddr {
    uint8_t Computer;  /* 0: this computer */
    int32_t ConfigId;
    int32_t Reserved;
    int32_t GroupId;
    int32_t TagId;
    uint8_t Type;
} TMddTagAddr;

/* An alarm's identifier in the events journal (a GUID). */
typedef struct TMddGuid {
    uint32_t Data1;
    uint16_t Data2;
    uint16_t Data3;
    uint8_t Data4[8];
} TMddGuid;

/* The events library's entry points the host hands on (null while it has none): the run of 15 from
 * CREATEEVENTSGROUP to GETLASTEVENTEX. Passport records are the system's TPasspState and
 * TPasspHead. */
typedef struct TMddEventsTable {
    int32_t (*CREATEEVENTSGROUP)(const char *name, const char *password, const char *description);
    int32_t (*OPENEVENTSGROUP)(const char *name, const char *password);
    int32_t (*ADDEVENTTOGROUP)(int32_t group, const char *text);
    int32_t (*TESTEVENTSGROUP)(const char *name);
    int32_t (*CLEAREVENTSGROUP)(int32_t group);
    void *(*GETCRITICALSECTION)(void);
    int32_t (*ADDEVENTTOGROUP2)(int32_t group, const char *text, int64_t fileTime);
    int32_t (*GETLASTEVENT)(int32_t group, int64_t *fileTime);
    int32_t (*ADDEVENT)(int32_t group, const char *text, const char *user, double time);
    int32_t (*SETGROUPDESCRIPTION)(int32_t group, const char *description);
    void (*ADDALARM)(TMddGuid *result, int32_t group, const char *text, const char *user, const char *unused1,
                     float value, const char *unused2, uint8_t priority, double time);
    int32_t (*ACKALARM)(TMddGuid alarm, const char *user, double timeUtc);
    int32_t (*SELECTEVENTSGROUP)(char **name);
    int32_t (*ADDEVENT2)(int32_t group, const char *text, const char *user, double timeUtc, uint8_t eventType,
                         const void *state, TMddGuid *alarm, uint8_t priority, const char *client);
    int32_t (*GETLASTEVENTEX)(int32_t group, double *timeUtc, const void *filter);
} TMddEventsTable;

/* Callbacks of the host. The three add callbacks are meant for AUTOCREATEDEVICES and
 * AUTOCREATETAGS, called on the thread that called the driver. */
typedef int32_t (*TMddAddDevice)(int32_t device, const char *name);                              /* 0 added */
typedef int32_t (*TMddAddTag)(int32_t tag, int32_t type, const char *group, const char *name);  /* group null: the root */
typedef int32_t (*TMddGetTagAddr)(int32_t device, int32_t tag, TMddTagAddr *address);            /* 0 found */
typedef int32_t (*TMddAddToLog)(const char *text, int32_t unused);
typedef int32_t (*TMddAddTagDescr)(int32_t tag, int32_t type, const char *group, const char *name,
                                   const char *description);

/* The init record handed to INITIALIZE. A driver copies min(Size, sizeof(TMddInitRecord)) bytes
 * and uses only the fields inside the copied size; the record itself stays the host's. */
typedef struct TMddInitRecord {
    uint32_t Size;
    uint32_t Version;
    TMddWindow Window;           /* the application's main window, 0 for none */
    const char *ProjectFile;     /* "" when none */
    const char *LibraryPath;     /* full path of the driver file */
    const uint8_t *LibraryConfig; /* the library block saved for this configuration, or null; its int32
                                     length stands in the four bytes before it; valid during INITIALIZE */
    int32_t HostKind;            /* MDD_HOST_CONFIGURATOR or MDD_HOST_SERVER */
    void *AppObject;             /* the host's application object, or null */
    TMddAddDevice AddDevice;
    TMddAddTag AddTag;
    TMddGetTagAddr GetTagAddr;
    TMddAddToLog AddToLog;
    const TMddEventsTable *Events;
    uint8_t Reserved[64];        /* zero */
    TMddAddTagDescr AddTagDescr;
    int32_t Station;             /* the station whose configurations are served or shown */
} TMddInitRecord;

#pragma pack(pop)

/* Entry points, by upper-case name. "device" and "tag" are the driver's own handles. The eleven
 * required ones: INITIALIZE, DEINITIALIZE, GETNAMELIB, GETCONFIGDEVICE, DELETEDEVICE, GETCONFIGTAG,
 * DELETETAG, GETINFOTAG, READTAG, STARTPROCESS, STOPPROCESS. */
typedef int32_t (*TMDD_INITIALIZE)(TMddWindow window, TMddInitRecord *record);   /* negative: failure */
typedef int32_t (*TMDD_DEINITIALIZE)(TMddWindow window);
typedef int32_t (*TMDD_CONFIGLIB)(TMddWindow window);                            /* 0: settings changed */
typedef int32_t (*TMDD_GETCONFIGLIB)(TMddWindow window, TMddBlob *block);        /* 0: success */
typedef const char *(*TMDD_GETNAMELIB)(TMddWindow window);
typedef int32_t (*TMDD_ABOUTLIB)(TMddWindow window);
typedef int32_t (*TMDD_NEWDEVICE)(TMddWindow window);                            /* device, -1 none */
typedef const char *(*TMDD_GETNAMEDEVICE)(TMddWindow window, int32_t device);
typedef int32_t (*TMDD_CONFIGDEVICE)(TMddWindow window, int32_t device);
typedef int32_t (*TMDD_GETCONFIGDEVICE)(TMddWindow window, int32_t device, TMddBlob *block); /* 0: success */
typedef int32_t (*TMDD_DELETEDEVICE)(TMddWindow window, int32_t device);
typedef int32_t (*TMDD_ADDDEVICE)(TMddWindow window, const void *config);        /* device, -1 refused */
typedef int32_t (*TMDD_AUTOCREATEDEVICES)(TMddWindow window);
typedef int32_t (*TMDD_NEWTAG)(TMddWindow window, int32_t device, int32_t type); /* tag, -1 none */
typedef const char *(*TMDD_GETNAMETAG)(TMddWindow window, int32_t device, int32_t tag);
typedef const char *(*TMDD_GETDESCRTAG)(TMddWindow window, int32_t device, int32_t tag);
typedef int32_t (*TMDD_CONFIGTAG)(TMddWindow window, int32_t device, int32_t tag); /* 0: changed */
typedef int32_t (*TMDD_GETCONFIGTAG)(TMddWindow window, int32_t device, int32_t tag, TMddBlob *block);
typedef int32_t (*TMDD_DELETETAG)(TMddWindow window, int32_t device, int32_t tag); /* negative: failure */
/* count tag blocks concatenated in configs; tags receives one handle per block, -1 for a refused one. */
typedef int32_t (*TMDD_ADDTAGS)(TMddWindow window, int32_t device, int32_t count, const void *configs,
                                int32_t *tags);                                  /* -1: failure */
typedef int32_t (*TMDD_AUTOCREATETAGS)(TMddWindow window, int32_t device);
typedef int32_t (*TMDD_GETINFOTAG)(TMddWindow window, int32_t device, int32_t tag, TTagInfo *info);
typedef int32_t (*TMDD_READTAG)(TMddWindow window, int32_t device, int32_t tag, TTagValue *value); /* 0: valid */
typedef int32_t (*TMDD_WRITETAG)(TMddWindow window, int32_t device, int32_t tag, TTagValue *value);
typedef int32_t (*TMDD_READHISTORYTAG)(TMddWindow window, int32_t device, int32_t tag, TTagValue *value);
typedef int32_t (*TMDD_STARTPROCESS)(TMddWindow window);
typedef int32_t (*TMDD_STOPPROCESS)(TMddWindow window);
typedef int32_t (*TMDD_SUSPENDPROCESS)(TMddWindow window);
typedef int32_t (*TMDD_WINDOWINFOPROCESS)(TMddWindow window);
typedef const char *(*TMDD_GETSTRINGERROR)(TMddWindow window, int32_t code);
typedef int32_t (*TMDD_SETCONFIGTAG)(TMddWindow window, int32_t device, int32_t tag, const void *config);
/* Frees a point buffer a history entry point handed out. */
typedef void (*TMddFreePoints)(void *points);
typedef int32_t (*TMDD_READHISTORYTAG2)(TMddWindow window, int32_t device, int32_t tag, int64_t from, int64_t to,
                                        TTagValue **points, TMddFreePoints *release); /* points, negative failure */
typedef int32_t (*TMDD_MULTIWRITETAGS)(TMddWindow window, int32_t count, TMDDTag *items);
typedef int32_t (*TMDD_MULTIREADTAGS)(TMddWindow window, int32_t count, TMDDTag *items);
typedef int32_t (*TMDD_MULTIREADHISTORYTAGS)(TMddWindow window, int32_t count, TMDDTag *items);
typedef int32_t (*TMDD_MULTIREADHISTORYTAGS2)(TMddWindow window, int32_t count, TMDDTag *items, int64_t from,
                                              int64_t to, TMddHistoryPoint **points, int32_t *pointCount,
                                              TMddFreePoints *release);
typedef int32_t (*TMDD_SETNAMETAG)(TMddWindow window, int32_t device, int32_t tag, TagName *name); /* non-zero: renamed */
typedef const char *(*TMDD_SETNAMEDEVICE)(TMddWindow window, int32_t device);

#ifdef __cplusplus
}
#endif

#ifdef __cplusplus
static_assert(sizeof(TTagValue) == 18, "TTagValue");
static_assert(sizeof(TTagInfo) == 16, "TTagInfo");
static_assert(sizeof(TMDDTag) == 30, "TMDDTag");
static_assert(sizeof(TMddHistoryPoint) == 22, "TMddHistoryPoint");
static_assert(sizeof(TMddTagAddr) == 18, "TMddTagAddr");
static_assert(sizeof(TMddEventsTable) == 15 * sizeof(void *), "TMddEventsTable");
#else
_Static_assert(sizeof(TTagValue) == 18, "TTagValue");
_Static_assert(sizeof(TTagInfo) == 16, "TTagInfo");
_Static_assert(sizeof(TMDDTag) == 30, "TMDDTag");
_Static_assert(sizeof(TMddHistoryPoint) == 22, "TMddHistoryPoint");
_Static_assert(sizeof(TMddTagAddr) == 18, "TMddTagAddr");
#endif

#endif
