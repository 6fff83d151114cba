/* Electrotechnology.so: the metering-point values window for programs outside the system.
 *
 * A caller with a running QApplication on its thread embeds the window in a window of its own,
 * writes the 35 value records and asks for a redraw:
 *
 *   TTUValueRec *records = NULL;
 *   if (CREATETU(parentWindow, 2, "Ввод 1", &records) == 0) {  // text in windows-1251
 *       records[4].Value = 230; records[4].Status = 0; records[4].Undefined = 0;
 *       ...
 *       UPDATETU(fileTime);                                     // UTC, 100 ns since 1601
 *   }
 *   FREETU();
 *
 * Records 0-23: current, voltage, power factor, active, reactive and apparent power (index / 4) of
 * phases A, B, C and their sum (index % 4); 24-27 energy from reset, 28-31 at the start of the
 * month (direct active, reverse active, direct reactive, reverse reactive); 32-34 the voltage
 * angles Uab, Uac, Ubc in degrees. Status: 0 good, 1 no value, other values doubtful; Undefined
 * non-zero: no value, the cell stays empty.
 *
 * The 35 records (210 bytes) lie inside the window; their address stays valid for the rest of the
 * process, also after FREETU. parentWindow is an X11 window id: on the xcb platform the window
 * becomes its child; elsewhere it shows as a tool window of its own. */
#ifndef ELECTROTECHNOLOGY_H
#define ELECTROTECHNOLOGY_H

#include <stdint.h>

#pragma pack(push, 1)
typedef struct TTUValueRec {
    float Value;
    uint8_t Status;
    uint8_t Undefined;
} TTUValueRec;
#pragma pack(pop)

#ifdef __cplusplus
static_assert(sizeof(TTUValueRec) == 6, "TTUValueRec is 6 bytes");
extern "C" {
#endif

/* 0 and the records' address; -1 on failure (no QApplication on the calling thread included). */
int32_t CREATETU(unsigned long parentWindow, int32_t decimals, const char *tuText, TTUValueRec **records);
/* Redraws the window from the records when it exists and shows; the time is shown as local time. 0. */
int32_t UPDATETU(uint64_t fileTime);
/* Detaches and closes the window. 0. */
int32_t FREETU(void);

#ifdef __cplusplus
}
#endif

#endif
