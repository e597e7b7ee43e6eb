%VELOSTEP Advance the two-wheeled vehicle's dynamic model by one sample period.
%   Xnew = velostep(X, P, u1, u2, T)
%
%   The vehicle has two driven wheels.  The call integrates its model
%   dX/dt = A(X) X + B u over one sample period T, with the drive inputs u1
%   and u2 held constant, and returns the new state as a 7 x 1 column.  The
%   period is done as exactly ten explicit Euler sub-steps of T / 10, each
%   evaluating the right-hand side at the state it starts from; the step
%   length is never adapted.  A(X) is rebuilt from the state in every
%   sub-step; the 2 x 2 mass matrix M (from the parameters alone) and its
%   inverse are formed once per call.
%
%   Inputs (all real, non-sparse double arrays):
%     X   the state, 7 elements, as a row or a column (only the order of
%         the elements counts); elements after the 7th are ignored:
%           X(1), X(2)  planar position of the vehicle
%           X(3)        heading angle, radians
%           X(4), X(5)  speeds of the two wheels
%           X(6), X(7)  the two drive states, driven by u1 and u2
%     P   the 14 parameters; elements after the 14th are ignored.
%
%   The model, with d = X(4) - X(5) and g = P(5) / P(8) / P(7):
%     dX(1)/dt = 0.5 cos(X(3)) (X(4) + X(5))
%     dX(2)/dt = 0.5 sin(X(3)) (X(4) + X(5))
%     dX(3)/dt = (X(4) - X(5)) / P(3)
%     d[X(4); X(5)]/dt = -M^-1 V [X(4); X(5)] + M^-1 G [X(6); X(7)]
%     dX(6)/dt = -P(5) P(6) / (P(8) P(7) P(1)) X(4) - P(9) / P(8) X(6) + g u1
%     dX(7)/dt = -P(5) P(6) / (P(8) P(7) P(2)) X(5) - P(9) / P(8) X(7) + g u2
%   where G = diag(P(1), P(2)),
%     V = [0,                       P(2) P(13) P(4) d / P(3)^2;
%          -P(1) P(13) P(4) d / P(3)^2,  0]
%   and, with mt = P(13) + 2 P(14), q = mt P(3)^2 / 4 and
%   It = P(13) P(4)^2 + P(14) P(3)^2 / 2 + P(11) + 2 P(12),
%     M = [P(1) / P(3)^2 (q + It) + P(10),  P(2) / P(3)^2 (q - It);
%          P(1) / P(3)^2 (q - It),          P(2) / P(3)^2 (q + It) + P(10)].
%
%   Where each parameter enters:
%     P(1)   column 1 of M, G(1,1), V(2,1), and divides the X(4) term of
%            dX(6)/dt
%     P(2)   column 2 of M, G(2,2), V(1,2), and divides the X(5) term of
%            dX(7)/dt
%     P(3)   the distance between the wheels: M, V and the heading rate
%     P(4)   It (as P(13) P(4)^2) and V
%     P(5)   the wheel-speed terms of dX(6)/dt and dX(7)/dt, and g
%     P(6)   the wheel-speed terms of dX(6)/dt and dX(7)/dt
%     P(7)   divides those terms and g
%     P(8)   divides those terms, the X(6) and X(7) terms, and g
%     P(9)   the X(6) term of dX(6)/dt and the X(7) term of dX(7)/dt
%     P(10)  added to both diagonal elements of M
%     P(11)  It
%     P(12)  It (as 2 P(12))
%     P(13)  mt, It (as P(13) P(4)^2) and V
%     P(14)  mt (as 2 P(14)) and It (as P(14) P(3)^2 / 2)
%   The values are not checked: a zero P(1), P(2), P(3), P(7) or P(8)
%   divides by zero and gives Inf or NaN in the result, and an exactly
%   singular M ends the call with the matrix library's error.
%
%   Further inputs (the first element of each array is used):
%     u1  drive input of the first drive state, X(6).
%     u2  drive input of the second drive state, X(7).
%     T   sample period, in the time unit of the model; T = 0 returns X
%         unchanged.
%
%   Output:
%     Xnew  the state after T, 7 x 1; Xnew(k) is the same component as X(k).
%
%   Errors (messages in Portuguese): a call needs exactly 5 inputs
%   ("Sao necessarias 5 variaves de entrada.") and exactly one output
%   variable ("E necessaria 1 variavel de saida."), so velostep cannot be
%   called as a statement.  An input that is not a real, non-sparse double
%   array, an X with fewer than 7 or a P with fewer than 14 elements, and an
%   empty u1, u2 or T are rejected too, for example
%   "A entrada 1 (X) deve ter ao menos 7 elementos.".
%
%   Example: 200 sample periods of T = 0.01 with constant drive inputs.
%     P = [0.05 0.05 0.3 0.02 0.03 0.03 10 0.001 1 0.01 0.002 0.001 4 0.3];
%     T = 0.01;
%     X = zeros(7, 1);
%     xy = zeros(2, 200);
%     for n = 1:200
%       X = velostep(X, P, 1.0, 0.8, T);
%       xy(:, n) = X(1:2);
%     end
%     plot(xy(1, :), xy(2, :));
%
%   The computation is done by the MEX file velostep.mex beside this file;
%   this file holds its help text only.
