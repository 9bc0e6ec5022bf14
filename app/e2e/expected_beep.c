/**********************************************************************
* Written by Quendrel
* Date:				DATE
* FileName:			beep.c
* Interleaved:		Yes
* Signed:			No
* No. of channels:	1
* No. of samples:	11
* Bits/Sample:		8
**********************************************************************/

#define NUM_ELEMENTS 11

BYTE data[NUM_ELEMENTS] = {
128, 130, 135, 140, 138, 131, 120, 110, // 0-7
105, 100,  99};// 8-10
