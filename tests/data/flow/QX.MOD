%QX1.ANS
[QX1] Welcome to the door
Press any key
%ESC
%QX8.ANS
[QX8] Qubix
%ESC
%T2.Ans
[T2] Running at the console
%ESC
%SCREEN1.ANS
[SCREEN1] About the game. Go on? (Y/N)
%ESC
%SCREEN2.ANS
[SCREEN2] The zones. Go on? (Y/N)
%ESC
%SCREEN3.ANS
[SCREEN3] The phases. Go on? (Y/N)
%ESC
%SCREEN4.ANS
[SCREEN4] The scores. Go on? (Y/N)
%ESC
%QX6.ANS
[QX6] Your name
%ESC
%QX5.ANS
[QX5] Farewell, come back soon
%ESC
%QX9.ANS
[QX9] Main menu
(B)egin (R)eset (L)ist (W)all (S)cores (I)nstructions (A)bout (Q)uit
%ESC
%QX10.ANS
[QX10] Reset your progress? (Y/N)
%ESC
%QX11.ANS
%CLS
[QX11] Players
%ESC
%QX3.ANS
[QX3] Choose a zone set
%ESC
%QX4.ANS
[QX4] Choose a room
%ESC
%QX2.ANS
[QX2] Play
%ESC
%QX7.ANS
[QX7] Room solved
%ESC
%QX16.ANS
[QX16] Zone set complete
%ESC
%QX14.ANS
[QX14] High scores
%ESC
%QX15.ANS
[QX15] You won a place
%ESC
%QX12.ANS
[QX12] The wall
%ESC
%QX13.ANS
[QX13] (A)dd a line (Q)uit
%ESC
%I1.ANS
[I1] Instructions
%KEY
%ESC
%QX17.ANS
[QX17] About
%KEY
%ESC
