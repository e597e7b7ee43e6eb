function [same, where] = same_bits (a, b)
  % SAME_BITS  The tests' one bit comparison of two double arrays.
  %   same = same_bits (a, b) is true when a and b are double arrays of the
  %   same size whose elements have the same bits, the sign of zero
  %   included, with one rule for NaN: any NaN equals any NaN.  Which NaN an
  %   operation passes on when two meet (its sign and payload) is the
  %   compiler's choice of operand order, in Octave as in the MEX files, so
  %   a NaN's bits carry no meaning; that an element is NaN does.
  %   [same, where] also gives the linear index of the first element that
  %   differs (0 when same, [] when class or size differ).
  where = [];
  same = strcmp (class (a), 'double') && strcmp (class (b), 'double') && isequal (size (a), size (b));
  if ~same
    return;
  end
  differ = typecast (a(:), 'uint64') ~= typecast (b(:), 'uint64') & ~(isnan (a(:)) & isnan (b(:)));
  where = find (differ, 1);
  if isempty (where)
    where = 0;
  end
  same = where == 0;
end
