Dim i, s, a(3)
Function Sq(x)
  Sq = x * x
End Function
For i = 0 To 3 : a(i) = Sq(i) : Next
Select Case a(2)
  Case 1 To 3 : s = "small"
  Case Else : s = "big " & Mid("abcdef", 2, 3)
End Select
On Error Resume Next
Do While i > 0
  i = i - 1
Loop
Try
  RaiseException "x"
Catch e
  s = s & e.Message
End Try
